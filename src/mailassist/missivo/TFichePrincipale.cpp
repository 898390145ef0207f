/*
 * Builds the assistant window: four fields filled from the hand-off file, a copy button beside
 * each, and an instruction label below. The file is read on the first show, and the label then
 * gives the starting step. Each button selects its field, puts its text on the clipboard and
 * replaces the label with the next step, so the steps chain recipient, subject, body and
 * attachment. The texte* functions only compose those instruction strings, each naming the next
 * button in quotes.
 */
#include "TFichePrincipale.h"

#include "FichierMail.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace missivo {

namespace {

// Wraps a button or field name in double quotes for the instruction texts.
QString entreGuillemets(const QString& mots)
{
    return QLatin1Char('"') + mots + QLatin1Char('"');
}

} // namespace

QString TFichePrincipale::texteDepart()
{
    return QStringLiteral("- Ouvrez votre logiciel de messagerie, puis créer un nouveau message.\n"
                          "- Ensuite, Cliquez sur le bouton ")
        + entreGuillemets(QStringLiteral("destinataire")) + QStringLiteral(" ci-dessus.\n");
}

QString TFichePrincipale::texteDestinataire()
{
    return QStringLiteral("- Cliquez ensuite sur la zone du destinataire dans votre nouveau message\n"
                          "- Sélectionnez Edition / Coller dans le logiciel, ou cliquez avec le bouton droit de la "
                          "souris, puis Coller, ou encore tapez Ctrl V sur votre clavier\n\n"
                          "Cliquez ensuite sur le bouton ")
        + entreGuillemets(QStringLiteral("objet")) + QStringLiteral(" ci-dessus.");
}

QString TFichePrincipale::texteObjet()
{
    return QStringLiteral("- Cliquez ensuite sur la zone de l'objet du message dans votre nouveau message\n"
                          "- Collez l'objet soit par Edition / Coller, soit en cliquant avec le bouton droit puis "
                          "coller, soit en tapant Ctrl V sur votre clavier.\n\n"
                          "- Cliquez ensuite sur le bouton ")
        + entreGuillemets(QStringLiteral("corps du message")) + QStringLiteral(" ci-dessus.");
}

// The body step names the attachment button as optional and otherwise ends the sequence.
QString TFichePrincipale::texteCorps()
{
    return QStringLiteral("- Cliquez ensuite sur la zone du corps du message dans votre nouveau message\n"
                          "- Collez le contenu du message soit par Edition / Coller, soit en cliquant avec le bouton "
                          "droit puis coller, soit en tapant Ctrl V sur votre clavier.\n\n"
                          "Si un fichier doit être joint au message, cliquez ensuite sur le bouton ")
        + entreGuillemets(QStringLiteral("fichier joint"))
        + QStringLiteral(" ci-dessus.\n\n"
                         "Sinon, vous avez terminé, vous pouvez envoyer votre message, et refermer cette fenêtre.");
}

QString TFichePrincipale::texteFichier()
{
    return QStringLiteral("- Cliquez ensuite sur la zone permettant de joindre un fichier dans votre nouveau message.\n"
                          "- Une fenêtre ")
        + entreGuillemets(QStringLiteral("parcourir"))
        + QStringLiteral(" devait apparaitre. Placez votre souris dans la zone ")
        + entreGuillemets(QStringLiteral("Nom du fichier"))
        + QStringLiteral(".\n"
                         "Collez le nom du fichier soit par Edition / Coller, soit en cliquant avec le bouton droit "
                         "puis coller, soit en tapant Ctrl V sur votre clavier.\n"
                         "- Validez le nom du fichier en cliquant sur Ouvrir\n\n"
                         "Vous avez ensuite terminé, vous pouvez envoyer votre message, et refermer cette fenêtre.");
}

TFichePrincipale::TFichePrincipale(QString fichierMail, QWidget* parent)
    : QWidget(parent)
    , fichierMail_(std::move(fichierMail))
{
    setObjectName(QStringLiteral("TFichePrincipale"));
    setWindowTitle(QStringLiteral("Aide à l'envoi de mail"));
    // Kept above the mail program the user pastes into.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(551, 508);

    auto* grille = new QGridLayout;
    // Puts a label in column 0 and the input in column 1 of the given row; setBuddy ties the label
    // to that input, and the object name lets the field be found by name.
    const auto champ = [this, grille](const QString& titre, const QString& nom, QWidget* saisie, int ligne) {
        auto* etiquette = new QLabel(titre, this);
        etiquette->setBuddy(saisie);
        saisie->setObjectName(nom);
        grille->addWidget(etiquette, ligne, 0, Qt::AlignTop);
        grille->addWidget(saisie, ligne, 1);
    };
    edDest_ = new QLineEdit(this);
    edObjet_ = new QLineEdit(this);
    corps_ = new QPlainTextEdit(this);
    // Long body lines stay unwrapped, one per line of the file, and are reached by scrolling
    // sideways.
    corps_->setLineWrapMode(QPlainTextEdit::NoWrap);
    corps_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    corps_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edFichier_ = new QLineEdit(this);
    champ(QStringLiteral("Destinataire : "), QStringLiteral("edDest"), edDest_, 0);
    champ(QStringLiteral("Objet :"), QStringLiteral("edObjet"), edObjet_, 1);
    champ(QStringLiteral("Corps du message :"), QStringLiteral("corps"), corps_, 2);
    champ(QStringLiteral("Fichier joint :"), QStringLiteral("edFichier"), edFichier_, 3);
    // Row 2, the body, takes the spare height, and column 1, the inputs, takes the spare width.
    grille->setRowStretch(2, 1);
    grille->setColumnStretch(1, 1);

    // Each button goes in column 2 of its field's row, top-aligned so it stays level with the
    // label in the tall body row.
    const auto bouton = [this, grille](const QString& texte, const QString& nom, int ligne) {
        auto* b = new QPushButton(texte, this);
        b->setObjectName(nom);
        grille->addWidget(b, ligne, 2, Qt::AlignTop);
        return b;
    };
    connect(bouton(QStringLiteral("Destinataire"), QStringLiteral("BtnDest"), 0), &QPushButton::clicked, this,
        [this] { copier(edDest_, texteDestinataire()); });
    connect(bouton(QStringLiteral("Objet"), QStringLiteral("BtnObjet"), 1), &QPushButton::clicked, this,
        [this] { copier(edObjet_, texteObjet()); });
    // The body is a QPlainTextEdit, which copier does not accept, so the same select, copy and
    // instruction steps are written inline.
    connect(
        bouton(QStringLiteral("Corps du message"), QStringLiteral("BtnCorps"), 2), &QPushButton::clicked, this, [this] {
            corps_->selectAll();
            QApplication::clipboard()->setText(corps_->toPlainText());
            lbExplic_->setText(texteCorps());
        });
    connect(bouton(QStringLiteral("Fichier joint"), QStringLiteral("BtnFichier"), 3), &QPushButton::clicked, this,
        [this] { copier(edFichier_, texteFichier()); });

    auto* titre = new QLabel(QStringLiteral("Suivez les instructions ci-dessous pour envoyer un message :"), this);
    QFont gras = titre->font();
    gras.setBold(true);
    titre->setFont(gras);
    lbExplic_ = new QLabel(this);
    lbExplic_->setObjectName(QStringLiteral("lbExplic"));
    lbExplic_->setWordWrap(true);
    lbExplic_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Reserves eight lines of height for the instruction texts, which run over several lines.
    lbExplic_->setMinimumHeight(lbExplic_->fontMetrics().lineSpacing() * 8);

    auto* disposition = new QVBoxLayout(this);
    // Stretch 1 gives the grid the spare height; the heading and instructions keep their own
    // height.
    disposition->addLayout(grille, 1);
    disposition->addWidget(titre);
    disposition->addWidget(lbExplic_);
}

void TFichePrincipale::showEvent(QShowEvent* evenement)
{
    QWidget::showEvent(evenement);
    // The file is read once, when the window first shows.
    if (lu_) return;
    lu_ = true;
    // When the file cannot be read the fields stay empty, but the starting instructions are still
    // shown.
    if (const auto message = lireFichierMail(fichierMail_)) afficherMessage(*message);
    lbExplic_->setText(texteDepart());
}

void TFichePrincipale::afficherMessage(const MessagePrepare& message)
{
    edDest_->setText(message.destinataire);
    edObjet_->setText(message.objet);
    edFichier_->setText(message.fichier);
    // The body lines are joined with plain line feeds, whatever line ends the file had.
    corps_->setPlainText(message.lignesCorps.join(QLatin1Char('\n')));
}

void TFichePrincipale::copier(QLineEdit* champ, const QString& suite)
{
    // The selection shows the user what was copied; the clipboard receives the whole text
    // regardless.
    champ->selectAll();
    QApplication::clipboard()->setText(champ->text());
    lbExplic_->setText(suite);
}

} // namespace missivo
