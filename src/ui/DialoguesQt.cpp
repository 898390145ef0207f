/*
 * Shows the program's dialogs with Qt message boxes, file and colour pickers, and two dialogs
 * built here, one to compose a mail and one to choose in a list. Every message box goes through
 * afficher, which logs the text, hides splash windows, shows the text as plain text and puts
 * French captions on the buttons. A flag in this file, set by abandonner, makes each later call
 * give its cancel answer without showing anything. The message boxes, the mail dialog and the list
 * dialog check that flag again after exec, so one that abandonner closes also reads as cancelled.
 * Every window takes the active modal widget as its parent when there is one, and the active
 * window otherwise.
 */
#include "ui/DialoguesQt.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velorin {

// Every message shown, for whoever reads the program's log (the end-to-end tests among them).
Q_LOGGING_CATEGORY(lcDialogues, "velorin.dialogues", QtWarningMsg)

namespace {
// Set by abandonner and never cleared here: from then on every box returns Cancel, every picker
// returns its empty value and every dialog returns its refusal.
bool abandon = false;

// The word that heads each logged message; any icon other than the three listed, NoIcon included,
// is logged as Information.
const char* genre(QMessageBox::Icon icone)
{
    switch (icone) {
    case QMessageBox::Question: return "Question";
    case QMessageBox::Warning: return "Avertissement";
    case QMessageBox::Critical: return "Erreur";
    default: return "Information";
    }
}

// A splash window stays on top of every other: a box raised under it could not be read,
// and Enter would answer it blind. The splash goes before any box.
void retirerEcransDAccueil()
{
    // Splash windows are only hidden, not closed, and only those that are visible.
    const QWidgetList fenetres = QApplication::topLevelWidgets();
    for (QWidget* fenetre : fenetres)
        if (fenetre->isVisible() && fenetre->windowType() == Qt::SplashScreen) fenetre->hide();
}

// The message is logged before the abandon check, so a box skipped during shutdown still shows in
// the log. When parDefaut is NoButton, QMessageBox picks the default button itself. The result is
// the button clicked, or Cancel after an abandon, even for a box that has no Cancel button.
QMessageBox::StandardButton afficher(QWidget* parent, QMessageBox::Icon icone, const QString& texte,
    QMessageBox::StandardButtons boutons, QMessageBox::StandardButton parDefaut = QMessageBox::NoButton)
{
    qCInfo(lcDialogues, "%s : %s", genre(icone), qUtf8Printable(texte));
    if (abandon) return QMessageBox::Cancel;
    retirerEcransDAccueil();
    QMessageBox boite(icone, QGuiApplication::applicationDisplayName(), texte, boutons, parent);
    if (parDefaut != QMessageBox::NoButton) boite.setDefaultButton(parDefaut);
    // The program's messages are text; some quote what came from outside (a platform's event).
    boite.setTextFormat(Qt::PlainText);
    // French captions whatever translations are installed.
    if (auto* b = boite.button(QMessageBox::Yes)) b->setText(QStringLiteral("&Oui"));
    if (auto* b = boite.button(QMessageBox::No)) b->setText(QStringLiteral("&Non"));
    if (auto* b = boite.button(QMessageBox::Cancel)) b->setText(QStringLiteral("Annuler"));
    if (auto* b = boite.button(QMessageBox::Ok)) b->setText(QStringLiteral("OK"));
    // exec returns the clicked standard button as an int; the cast back is sound because only
    // standard buttons are put on the box.
    const auto reponse = static_cast<QMessageBox::StandardButton>(boite.exec());
    // Checked again after exec because abandonner may have rejected this very box while it was
    // open.
    return abandon ? QMessageBox::Cancel : reponse;
}
} // namespace

void DialoguesQt::abandonner()
{
    // The flag is set before anything is closed, so each exec that returns during the loop already
    // sees it.
    abandon = true;
    // Innermost first: each rejected dialog hands the modal state to the one below it.
    QDialog* precedent = nullptr;
    // After each reject the loop asks again for the active modal widget. If the same dialog is
    // still active, the loop stops instead of spinning, and a modal widget that is not a QDialog
    // ends the loop at once.
    while (auto* dialogue = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        if (dialogue == precedent) break; // one that refuses to close
        precedent = dialogue;
        dialogue->reject();
    }
}

bool DialoguesQt::abandonne()
{
    return abandon;
}

QWidget* DialoguesQt::parent()
{
    // A box raised from a modal window (a maximised preview) belongs to it, even while another
    // program (the mail program) has the focus: otherwise it would open behind it.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    // Null when the application has no active window; the box then opens without a parent.
    return QApplication::activeWindow();
}

void DialoguesQt::information(const QString& texte)
{
    afficher(parent(), QMessageBox::Information, texte, QMessageBox::Ok);
}

void DialoguesQt::avertissement(const QString& texte)
{
    afficher(parent(), QMessageBox::Warning, texte, QMessageBox::Ok);
}

void DialoguesQt::erreur(const QString& texte)
{
    afficher(parent(), QMessageBox::Critical, texte, QMessageBox::Ok);
}

bool DialoguesQt::question(const QString& texte)
{
    // Only Yes counts as true, so No and the Cancel that an abandon returns both give false.
    return afficher(parent(), QMessageBox::Question, texte, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool DialoguesQt::questionNonParDefaut(const QString& texte)
{
    // No is the default button here, so pressing Enter alone declines.
    return afficher(parent(), QMessageBox::Question, texte, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

Dialogues::Reponse DialoguesQt::questionAnnulable(const QString& texte)
{
    // Anything other than Yes or No, including the Cancel returned during an abandon, answers
    // Annuler.
    switch (
        afficher(parent(), QMessageBox::Question, texte, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes: return Reponse::Oui;
    case QMessageBox::No: return Reponse::Non;
    default: return Reponse::Annuler;
    }
}

QString DialoguesQt::choisirDossier(const QString& invite, const QString& depart)
{
    // An empty string during shutdown, the same answer as a cancelled picker.
    if (abandon) return {};
    retirerEcransDAccueil();
    return QFileDialog::getExistingDirectory(parent(), invite, depart);
}

QString DialoguesQt::choisirFichierAOuvrir(const QString& titre, const QString& depart, const QString& filtre)
{
    if (abandon) return {};
    retirerEcransDAccueil();
    return QFileDialog::getOpenFileName(parent(), titre, depart, filtre);
}

QString DialoguesQt::choisirFichierAEnregistrer(const QString& titre, const QString& depart, const QString& filtre)
{
    if (abandon) return {};
    retirerEcransDAccueil();
    // With DontConfirmOverwrite the picker itself asks nothing when the chosen file already
    // exists.
    return QFileDialog::getSaveFileName(parent(), titre, depart, filtre, nullptr, QFileDialog::DontConfirmOverwrite);
}

// brouillon is edited in place. Its fields are overwritten only when the user clicks Envoyer and
// no abandon came meanwhile. Otherwise brouillon is left as it was and the result is false.
bool DialoguesQt::composerMail(BrouillonMail& brouillon)
{
    if (abandon) return false;
    QDialog boite(parent());
    boite.setWindowTitle(QStringLiteral("Envoyer un mail"));
    // Fixed object names let the dialog and its fields be found by name with findChild.
    boite.setObjectName(QStringLiteral("ComposerMail"));
    auto* disposition = new QVBoxLayout(&boite);
    auto* champs = new QFormLayout;
    auto* a = new QLineEdit(brouillon.a, &boite);
    a->setObjectName(QStringLiteral("edA"));
    auto* copie = new QLineEdit(brouillon.copie, &boite);
    copie->setObjectName(QStringLiteral("edCopie"));
    auto* objet = new QLineEdit(brouillon.objet, &boite);
    objet->setObjectName(QStringLiteral("edObjet"));
    // Each one-line field is capped at 250 characters; the body has no limit.
    for (QLineEdit* champ : {a, copie, objet}) champ->setMaxLength(250);
    champs->addRow(QStringLiteral("À :"), a);
    champs->addRow(QStringLiteral("Copie à :"), copie);
    champs->addRow(QStringLiteral("Objet :"), objet);
    // The attachment is shown only when there is one, as a plain read-only label.
    if (!brouillon.pieceJointe.isEmpty()) {
        auto* piece = new QLabel(brouillon.pieceJointe, &boite);
        piece->setTextFormat(Qt::PlainText);
        champs->addRow(QStringLiteral("Pièce jointe :"), piece);
    }
    disposition->addLayout(champs);
    auto* corps = new QPlainTextEdit(&boite);
    corps->setObjectName(QStringLiteral("edCorps"));
    corps->setPlainText(brouillon.corps);
    disposition->addWidget(corps, 1);
    auto* boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &boite);
    boutons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Envoyer"));
    boutons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    QObject::connect(boutons, &QDialogButtonBox::accepted, &boite, &QDialog::accept);
    QObject::connect(boutons, &QDialogButtonBox::rejected, &boite, &QDialog::reject);
    disposition->addWidget(boutons);
    boite.resize(620, 460);
    if (boite.exec() != QDialog::Accepted || abandon) return false;
    // The addresses are trimmed; the subject and the body keep their spaces.
    brouillon.a = a->text().trimmed();
    brouillon.copie = copie->text().trimmed();
    brouillon.objet = objet->text();
    brouillon.corps = corps->toPlainText();
    return true;
}

QColor DialoguesQt::choisirCouleur(const QColor& depart)
{
    // An invalid QColor during shutdown, which is also what QColorDialog returns on cancel.
    if (abandon) return {};
    retirerEcransDAccueil();
    return QColorDialog::getColor(depart, parent(), QStringLiteral("Couleur"));
}

int DialoguesQt::choisirDansListe(const QString& texte, const QStringList& lignes, const QString& valider)
{
    // The prompt and every line are logged before any check, so a choice skipped because of an
    // abandon or an empty list still shows in the log.
    qCInfo(lcDialogues, "Choix : %s\n%s", qUtf8Printable(texte), qUtf8Printable(lignes.join(QLatin1Char('\n'))));
    // The result is a row index into lignes, or -1 for an empty list, a cancel or an abandon.
    if (abandon || lignes.isEmpty()) return -1;
    retirerEcransDAccueil();
    QDialog boite(parent());
    boite.setObjectName(QStringLiteral("ChoixDansListe"));
    boite.setWindowTitle(QGuiApplication::applicationDisplayName());
    auto* disposition = new QVBoxLayout(&boite);
    auto* libelle = new QLabel(&boite);
    libelle->setTextFormat(Qt::PlainText);
    libelle->setWordWrap(true);
    libelle->setText(texte);
    disposition->addWidget(libelle);
    auto* liste = new QListWidget(&boite);
    liste->setObjectName(QStringLiteral("Liste"));
    liste->addItems(lignes);
    // The first row is selected beforehand, so the validate button or Enter accepts it without a
    // click.
    liste->setCurrentRow(0);
    // Every line whole.
    liste->setMinimumWidth(qMin(liste->sizeHintForColumn(0) + 40, 900));
    disposition->addWidget(liste);
    auto* boutons = new QDialogButtonBox(&boite);
    QPushButton* ok = boutons->addButton(valider, QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    boutons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    QObject::connect(boutons, &QDialogButtonBox::accepted, &boite, &QDialog::accept);
    QObject::connect(boutons, &QDialogButtonBox::rejected, &boite, &QDialog::reject);
    // A double-click accepts at once, with the clicked row already current.
    QObject::connect(liste, &QListWidget::itemDoubleClicked, &boite, &QDialog::accept);
    disposition->addWidget(boutons);
    liste->setFocus();
    const bool choisi = boite.exec() == QDialog::Accepted;
    if (abandon || !choisi) return -1;
    // The row that is current when the dialog is accepted.
    return liste->currentRow();
}

} // namespace velorin
