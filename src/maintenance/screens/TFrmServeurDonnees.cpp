/*
 * Edits this workstation's PostgreSQL connection and runs three operations on it: a connection
 * test, a copy of the local data file onto the server, and an export of the server's data into a
 * chosen folder. Fields are read back through valeurs and checked by verifierChamps. Both long
 * operations go through TransfertServeur, with a ProgressionEcran bound to the screen's own label
 * and bar. occupe_ is set for the length of a copy or export; it makes both actions ignore a
 * second click and makes done refuse to close. afficherTravail switches the progress widgets and
 * buttons together and rewrites the status line.
 */
#include "maintenance/screens/TFrmServeurDonnees.h"

#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "maintenance/TransfertServeur.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "ui/ProgressionEcran.h"
#include "ui/ServicesMetier.h"

#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace velorin {

namespace {
// Builds the wording used in the questions and messages, and an empty host reads as localhost. For
// example, schema public, base velo, empty host and port 5432 give "le schéma public de la base
// velo sur localhost:5432".
QString description(const ParamServeur& v)
{
    return u"le schéma "_qs + v.schema + u" de la base "_qs + v.base + u" sur "_qs
        + (v.hote.isEmpty() ? u"localhost"_qs : v.hote) + u":"_qs + QString::number(v.port);
}
} // namespace

TFrmServeurDonnees::TFrmServeurDonnees(ContexteEcrans& contexte, QWidget* parent)
    : T_FrmSaisieStd(contexte, parent)
{
    setWindowTitle(u"Serveur de données"_qs);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);

    auto* disposition = new QVBoxLayout(centre());
    disposition->setContentsMargins(16, 16, 16, 12);
    disposition->setSpacing(12);
    auto* invite = new QLabel(u"Indiquez le serveur PostgreSQL où ce poste trouve ses données. Laissez la base vide "
                              u"pour travailler sur le fichier du dossier de données."_qs,
        centre());
    invite->setObjectName(QStringLiteral("lbInvite"));
    invite->setWordWrap(true);
    disposition->addWidget(invite);

    auto* champs = new QFormLayout;
    champs->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    champs->setHorizontalSpacing(10);
    // Captures champs and centre by reference, so it is only usable inside this constructor. The
    // label becomes the field's buddy.
    const auto ligne = [&](const QString& libelle, QWidget* edition, const char* nom) {
        edition->setObjectName(QLatin1String(nom));
        auto* etiquette = new QLabel(libelle, centre());
        etiquette->setBuddy(edition);
        champs->addRow(etiquette, edition);
    };
    edHote_ = new QLineEdit(centre());
    edHote_->setToolTip(u"Nom ou adresse du serveur ; vide pour cet ordinateur"_qs);
    ligne(u"Serveur"_qs, edHote_, "edHote");
    edPort_ = new QSpinBox(centre());
    // QSpinBox clamps any value set later to this range, so a stored port of 0 is shown as 1 and
    // saved as 1 on OK.
    edPort_->setRange(1, 65535);
    ligne(u"Port"_qs, edPort_, "edPort");
    edBase_ = new QLineEdit(centre());
    ligne(u"Base de données"_qs, edBase_, "edBase");
    edUtilisateur_ = new QLineEdit(centre());
    ligne(u"Utilisateur"_qs, edUtilisateur_, "edUtilisateur");
    edMotPasse_ = new QLineEdit(centre());
    edMotPasse_->setEchoMode(QLineEdit::Password);
    ligne(u"Mot de passe"_qs, edMotPasse_, "edMotPasse");
    edSchema_ = new QLineEdit(centre());
    edSchema_->setToolTip(u"« public » sauf si plusieurs maisons partagent la même base"_qs);
    ligne(u"Schéma"_qs, edSchema_, "edSchema");
    disposition->addLayout(champs);

    auto* actions = new QHBoxLayout;
    const auto action = [&](const QString& texte, const char* nom) {
        auto* bouton = new QPushButton(texte, centre());
        bouton->setObjectName(QLatin1String(nom));
        actions->addWidget(bouton);
        return bouton;
    };
    btnTester_ = action(u"&Tester la connexion"_qs, "BtnTester");
    btnTransferer_ = action(u"T&ransférer les données vers le serveur"_qs, "BtnTransferer");
    btnExporter_ = action(u"&Exporter les données du serveur"_qs, "BtnExporter");
    disposition->addLayout(actions);
    connect(btnTester_, &QPushButton::clicked, this, &TFrmServeurDonnees::TesterConnexion);
    connect(btnTransferer_, &QPushButton::clicked, this, &TFrmServeurDonnees::Transferer);
    connect(btnExporter_, &QPushButton::clicked, this, &TFrmServeurDonnees::Exporter);

    lbEtat_ = new QLabel(centre());
    lbEtat_->setObjectName(QStringLiteral("lbEtat"));
    lbEtat_->setWordWrap(true);
    disposition->addWidget(lbEtat_);
    disposition->addStretch(1);
    lbProgression_ = new QLabel(centre());
    lbProgression_->setObjectName(QStringLiteral("lbProgression"));
    barre_ = new QProgressBar(centre());
    barre_->setObjectName(QStringLiteral("BarreProgression"));
    disposition->addWidget(lbProgression_);
    disposition->addWidget(barre_);

    // The fields start from the stored settings, not from the base currently open.
    const ParamServeur lus = commun().info().serveur();
    edHote_->setText(lus.hote);
    edPort_->setValue(lus.port);
    edBase_->setText(lus.base);
    edUtilisateur_->setText(lus.utilisateur);
    edMotPasse_->setText(lus.motPasse);
    edSchema_->setText(lus.schema);
    // Hides the progress widgets, enables the buttons and fills the status line before the window
    // is first shown.
    afficherTravail(false);
    resize(620, 400);
}

ParamServeur TFrmServeurDonnees::valeurs() const
{
    ParamServeur v;
    // Every text field is trimmed except the password, which is kept exactly as typed.
    v.hote = edHote_->text().trimmed();
    v.port = edPort_->value();
    v.base = edBase_->text().trimmed();
    v.utilisateur = edUtilisateur_->text().trimmed();
    v.motPasse = edMotPasse_->text();
    // An empty or blank schema becomes public, so the test, transfer, export and saved settings
    // never get an empty schema.
    v.schema = edSchema_->text().trimmed().isEmpty() ? u"public"_qs : edSchema_->text().trimmed();
    return v;
}

void TFrmServeurDonnees::afficherTravail(bool visible)
{
    lbProgression_->setVisible(visible);
    barre_->setVisible(visible);
    // btnOK and btnAnnuler come from the base class and are skipped when null. While the progress
    // is visible, all five buttons are disabled, but the fields themselves stay editable.
    for (QPushButton* bouton : {btnTester_, btnTransferer_, btnExporter_, btnOK(), btnAnnuler()})
        if (bouton) bouton->setEnabled(!visible);
    const QString dossier = QDir::toNativeSeparators(commun().dossierDonnees());
    // Recomputed on every call from the base open now, so the final afficherTravail(false) after a
    // successful transfer already describes the server.
    lbEtat_->setText(commun().base().surServeur()
            ? u"Les données de ce poste sont sur le serveur : "_qs + commun().base().fichier() + u"."_qs
            : u"Les données de ce poste sont dans le fichier "_qs + DMCommun::nomBase() + u" du dossier "_qs + dossier
                + u"."_qs);
}

bool TFrmServeurDonnees::verifierChamps(const ParamServeur& v)
{
    // Only base and user are required. Host may stay empty, and the port is always within the spin
    // box range.
    if (v.base.isEmpty() || v.utilisateur.isEmpty()) {
        dialogues().information(u"Indiquez au moins la base de données et l'utilisateur du serveur."_qs);
        return false;
    }
    return true;
}

void TFrmServeurDonnees::TesterConnexion()
{
    const ParamServeur v = valeurs();
    if (!verifierChamps(v)) return;
    QString constat;
    try {
        CurseurAttente attente;
        // A separate connection, so the workstation's own base stays open and untouched by the
        // test.
        BaseDonnees base;
        base.ouvrirServeur(v);
        // The presence of the Reservation table is taken as the sign that the schema already holds
        // this program's data.
        constat = base.tableExiste(u"Reservation"_qs)
            ? u"Le schéma "_qs + v.schema + u" contient des données du programme."_qs
            : u"Le schéma "_qs + v.schema + u" ne contient pas encore de données du programme."_qs;
    } catch (const std::exception& e) {
        dialogues().erreur(u"La connexion au serveur a échoué : "_qs + texteErreur(e));
        return;
    }
    dialogues().information(u"La connexion au serveur a réussi.\n"_qs + constat);
}

void TFrmServeurDonnees::Transferer()
{
    // Ignores a click that arrives while a copy or export runs.
    if (occupe_) return;
    if (commun().base().surServeur()) {
        dialogues().information(u"Les données de ce poste sont déjà sur le serveur."_qs);
        return;
    }
    const QString dossier = commun().dossierDonnees();
    // Only the main data folder can be moved. Archives on display are refused, and so is a folder
    // that still differs after cleanPath, which makes "C:/Donnees/" and "C:/Donnees" compare
    // equal.
    if (commun().archivesAffichees()
        || QDir::cleanPath(dossier) != QDir::cleanPath(commun().dossierDonneesPrincipal())) {
        dialogues().information(u"Seules les données principales du poste peuvent être transférées sur le serveur : "
                                u"revenez d'abord aux données principales."_qs);
        return;
    }
    const ParamServeur v = valeurs();
    if (!verifierChamps(v)) return;
    // The default answer is No, and declining returns before anything is closed or copied.
    if (!dialogues().questionNonParDefaut(u"Les données du dossier "_qs + QDir::toNativeSeparators(dossier)
            + u" vont être copiées dans "_qs + description(v) + u", puis contrôlées table par table.\n"_qs
            + u"Ensuite ce poste travaillera sur le serveur, et le fichier "_qs + DMCommun::nomBase()
            + u" sera renommé pour que plus rien n'y écrive ; les autres postes devront être réglés sur le même "
              u"serveur.\nVoulez-vous continuer ?"_qs))
        return;

    // Set before FermerTout and the copy, so done refuses to close the window for the whole
    // transfer.
    occupe_ = true;
    contexte().velorin.FermerTout();
    afficherTravail(true);
    BilanTransfert bilan;
    try {
        // The progression is scoped to the try block, so it no longer exists when the widgets are
        // reset or a message is shown.
        ProgressionEcran progression(lbProgression_, barre_, contexte().services.horloge);
        CurseurAttente attente;
        // The file is put aside, never deleted, before another workstation may write into it.
        bilan = TransfertServeur(commun().dossierProgramme(), &progression)
                    .transfererVersServeur(dossier, v, contexte().services.horloge.maintenant());
    } catch (const std::exception& e) {
        occupe_ = false;
        afficherTravail(false);
        dialogues().erreur(u"Le transfert des données vers le serveur a échoué : "_qs + texteErreur(e));
        return;
    }
    occupe_ = false;
    // Three outcomes follow: the copy is rejected after comparison, the copy is kept but the file
    // was not renamed, or the file was renamed. Only the last one moves the workstation onto the
    // server.
    if (!bilan.effectue) {
        afficherTravail(false);
        dialogues().erreur(u"Les données copiées sur le serveur ne sont pas identiques à celles du fichier : la copie "
                           u"a été annulée, ce poste continue sur son fichier.\n\n"_qs
            + bilan.texte());
        return;
    }

    if (bilan.fichierRetire.isEmpty()) {
        afficherTravail(false);
        dialogues().erreur(u"Les données sont copiées sur le serveur, mais ce poste continue sur son fichier : "_qs
            + bilan.echecRetrait);
        return;
    }
    // This workstation moves onto the server.
    commun().base().fermer();
    const QString ancien = bilan.fichierRetire;
    // The local base is already closed here. If info.ini cannot be written, the renamed file gets
    // back its name in the data folder and AffecterDossier is called before the error is shown.
    if (!commun().info().setServeur(v)) {
        QFile::rename(ancien, QDir(dossier).filePath(DMCommun::nomBase()));
        commun().AffecterDossier();
        afficherTravail(false);
        dialogues().erreur(InfoIni::messageEcritureImpossible());
        return;
    }
    try {
        // Reopens the same folder now that the settings point at the server. If this throws, the
        // settings stay written and the file stays renamed; only the error is shown.
        commun().setDossierDonnees(dossier);
    } catch (const std::exception& e) {
        afficherTravail(false);
        dialogues().erreur(u"Les données sont sur le serveur, mais il n'a pas pu être ouvert : "_qs + texteErreur(e));
        return;
    }
    afficherTravail(false);
    dialogues().information(u"Les données sont maintenant sur le serveur ("_qs + description(v) + u").\n\n"_qs
        + bilan.texte() + u"\n\nL'ancien fichier a été renommé en "_qs + QDir::toNativeSeparators(ancien) + u"."_qs);
}

void TFrmServeurDonnees::Exporter()
{
    // Unlike Transferer, the export neither calls FermerTout nor changes the base this workstation
    // works on.
    if (occupe_) return;
    const ParamServeur v = valeurs();
    if (!verifierChamps(v)) return;
    const QString dossier = dialogues().choisirDossier(
        u"Choisissez un dossier vide où écrire les données du serveur"_qs, commun().dossierProgramme());
    // An empty path means the folder choice was cancelled, and nothing has been changed yet.
    if (dossier.isEmpty()) return;
    occupe_ = true;
    afficherTravail(true);
    BilanTransfert bilan;
    try {
        ProgressionEcran progression(lbProgression_, barre_, contexte().services.horloge);
        CurseurAttente attente;
        bilan = TransfertServeur(commun().dossierProgramme(), &progression).exporterVersSQLite(v, dossier);
    } catch (const std::exception& e) {
        occupe_ = false;
        afficherTravail(false);
        dialogues().erreur(u"L'export des données du serveur a échoué : "_qs + texteErreur(e));
        return;
    }
    occupe_ = false;
    afficherTravail(false);
    // A failed comparison discards the written file. On success the message names
    // DMCommun::nomBase() inside the chosen folder.
    if (!bilan.effectue) {
        dialogues().erreur(u"Les données écrites ne sont pas identiques à celles du serveur : le fichier n'a pas été "
                           u"gardé.\n\n"_qs
            + bilan.texte());
        return;
    }
    dialogues().information(u"Les données du serveur sont écrites dans "_qs
        + QDir::toNativeSeparators(QDir(dossier).filePath(DMCommun::nomBase())) + u".\n\n"_qs + bilan.texte());
}

bool TFrmServeurDonnees::Valider()
{
    const ParamServeur v = valeurs();
    // The stored state before the change decides the question: off to on warns that nothing is
    // copied, on to off warns that the local file is used again, and an unchanged state asks
    // nothing.
    const bool avant = commun().info().serveurActif();
    // Fields are checked only when the new settings are active, so turning the server off never
    // requires base or user.
    if (v.actif()) {
        if (!verifierChamps(v)) return false;
        if (!avant
            && !dialogues().questionNonParDefaut(
                u"Au prochain démarrage, ce poste utilisera les données du serveur au lieu de celles de son dossier "
                u"de données, sans les copier : pour les copier, utilisez « Transférer les données vers le "
                u"serveur ».\nVoulez-vous continuer ?"_qs))
            return false;
    } else if (avant
        && !dialogues().questionNonParDefaut(u"Au prochain démarrage, ce poste n'utilisera plus le serveur mais le "
                                             u"fichier "_qs
            + DMCommun::nomBase() + u" de son dossier de données.\nVoulez-vous continuer ?"_qs)) {
        return false;
    }
    // Settings are written only after every question is answered Yes. A failed write shows the
    // error and returns false.
    if (!commun().info().setServeur(v)) {
        dialogues().erreur(InfoIni::messageEcritureImpossible());
        return false;
    }
    return true;
}

void TFrmServeurDonnees::done(int resultat)
{
    // The window cannot close while a copy runs.
    if (occupe_) return;
    // A close request made during the work is dropped, not deferred, so it must be repeated
    // afterwards.
    T_FrmSaisieStd::done(resultat);
}

} // namespace velorin
