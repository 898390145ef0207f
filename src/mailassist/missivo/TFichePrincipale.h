#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace missivo {

struct MessagePrepare;

// The assistant's window: the prepared message in four fields and, under a heading, what to
// do next. Each button copies its field to the clipboard and tells the following step.
class TFichePrincipale : public QWidget {
    Q_OBJECT
public:
    explicit TFichePrincipale(QString fichierMail, QWidget* parent = nullptr);

    void afficherMessage(const MessagePrepare& message);

    QLineEdit* edDest() const { return edDest_; }
    QLineEdit* edObjet() const { return edObjet_; }
    QPlainTextEdit* corps() const { return corps_; }
    QLineEdit* edFichier() const { return edFichier_; }
    QLabel* lbExplic() const { return lbExplic_; }

    static QString texteDepart();
    static QString texteDestinataire();
    static QString texteObjet();
    static QString texteCorps();
    static QString texteFichier();

protected:
    void showEvent(QShowEvent* evenement) override;

private:
    void copier(QLineEdit* champ, const QString& suite);

    QString fichierMail_;
    bool lu_ = false;
    QLineEdit* edDest_ = nullptr;
    QLineEdit* edObjet_ = nullptr;
    QPlainTextEdit* corps_ = nullptr;
    QLineEdit* edFichier_ = nullptr;
    QLabel* lbExplic_ = nullptr;
};

} // namespace missivo
