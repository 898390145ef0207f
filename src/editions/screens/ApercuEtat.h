#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;

namespace velorin {

class Dialogues;
class Imprimante;
class Plateforme;
class Rendu;

// The mail a document goes with from the preview: its PDF is attached.
struct MailEdition {
    QString objet;
    QString corps;
    QString a;
    QString copie;
    QString fichierPdf; // where the attachment is written; empty: a file of the temporary folder
    bool ouvrirPdf = false; // the attachment is also opened once written
    // Hands the written attachment to the mail assistant or the mail account, which tell the
    // owner themselves why a mail did not leave; empty: the way installed for every preview.
    std::function<bool(const QString& pdf)> remettre{};
};

// The preview of a printout: maximised, one page at a time at the width of the window, from
// which the user prints, saves a PDF or mails the document.
class ApercuEtat : public QDialog {
    Q_OBJECT
public:
    ApercuEtat(std::shared_ptr<const Rendu> rendu, const QString& titre, Dialogues& dialogues, Plateforme& plateforme,
        Imprimante& imprimante, QWidget* parent = nullptr);
    ~ApercuEtat() override;

    void definirMail(const MailEdition& mail) { mail_ = mail; }
    int page() const { return page_; }
    void allerPage(int page);
    QString textePage() const;

    bool imprimer();
    bool enregistrerPdf();
    bool envoyerMail();

    // How every preview's mail leaves when its document names no way of its own (the program
    // installs the mail settings' way); none installed: the desktop's mail program.
    using Remise = std::function<bool(const MailEdition& mail, const QString& pdf)>;
    static void definirRemise(Remise remise);

    int exec() override;

protected:
    void resizeEvent(QResizeEvent* evenement) override;
    void showEvent(QShowEvent* evenement) override;

private:
    void afficher();
    QString fichierTemporaire() const;

    std::shared_ptr<const Rendu> rendu_;
    QString titre_;
    Dialogues& dialogues_;
    Plateforme& plateforme_;
    Imprimante& imprimante_;
    MailEdition mail_;
    int page_ = 0;
    QLabel* lbPage_ = nullptr;
    QLabel* image_ = nullptr;
    QScrollArea* zone_ = nullptr;
    QPushButton* btnPrecedente_ = nullptr;
    QPushButton* btnSuivante_ = nullptr;
};

} // namespace velorin
