/*
 * The gift voucher screen covers the donor and beneficiary, the validity date, nights and persons,
 * accommodation lines with their tariffs, service and meal lines in grids, the price totals,
 * payments, conversion into a reservation, and documents and mails. Every edit changes the working
 * copy bon_. RecalculerPrix has the bonsCadeau service price bon_ and fills the read-only amount
 * boxes. The service and meal grids show bon_'s lines as records whose Identifiant is the line's
 * index in bon_.lignes, and their edits come back through enregistrerLigne. chargement_ silences
 * the change handlers while loading; modifie_ decides whether OK, payments or documents must save
 * first; a voucher already converted opens read-only.
 */
#include "billing/screens/TFrmBonC.h"

#include "base/DatesFr.h"
#include "base/Dialogues.h"
#include "base/Erreur.h"
#include "base/Horloge.h"
#include "billing/BonsCadeau.h"
#include "catalogue/Catalogue.h"
#include "catalogue/Tarification.h"
#include "catalogue/screens/TFicheDetTVA.h"
#include "catalogue/screens/TFrmPrest.h"
#include "reservations/Contacts.h"
#include "reservations/screens/CadresLignes.h"
#include "reservations/screens/ChoixContact.h"
#include "reservations/screens/SortieDocumentsEcran.h"
#include "reservations/screens/TFrmSaisieRecettes.h"
#include "store/AccesDonnees.h"
#include "store/Options.h"
#include "ui/ChampDate.h"
#include "ui/ChampsSaisie.h"
#include "ui/GrillesLignes.h"
#include "ui/MessagesFenetre.h"
#include "ui/MiseEnForme.h"
#include "ui/ServicesMetier.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlField>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velorin {

using namespace miseEnForme;

namespace {

// The widget gets its object name and is returned as it was, so it can be created, named and
// stored in one expression.
template <typename T> T* nomme(T* w, const char* nom)
{
    w->setObjectName(QLatin1String(nom));
    return w;
}

// The grids show the voucher's lines through the rows the line grids of a stay use.
QSqlRecord recordLigne(const TLigneBonCadeau& l, int position, const OptionsMemoire& options)
{
    // Identifiant holds the line's index in bon_.lignes, not a database key: enregistrerLigne and
    // the delete handlers find the line through it.
    QSqlRecord r;
    const auto champ = [&r](const char* nom, QMetaType::Type type, const QVariant& valeur) {
        QSqlField f{QString::fromLatin1(nom), QMetaType(type)};
        f.setValue(valeur);
        r.append(f);
    };
    champ("Identifiant", QMetaType::Int, position);
    champ("Nom", QMetaType::QString, l.Nom);
    champ("NumJour", QMetaType::Int, l.NumJour);
    champ("Qte", QMetaType::Int, l.Qte);
    champ("PrixUnit", QMetaType::Double, l.PrixUnit);
    champ("Offert", QMetaType::Int, l.Offert ? 1 : 0);
    champ("PrixTot", QMetaType::Double, l.PrixTot);
    champ("HT1", QMetaType::Double, l.parts.HT1);
    champ("HT2", QMetaType::Double, l.parts.HT2);
    champ("TVA1", QMetaType::Double, l.parts.TVA1);
    champ("TVA2", QMetaType::Double, l.parts.TVA2);
    champ("TTC1", QMetaType::Double, l.parts.TTC1);
    champ("TTC2", QMetaType::Double, l.parts.TTC2);
    // The two VAT rates come from the options and are the same for every line.
    champ("Taux1", QMetaType::Double, options.Taux1);
    champ("Taux2", QMetaType::Double, options.Taux2);
    return r;
}

void lireRecord(const QSqlRecord& r, TLigneBonCadeau& l)
{
    // Only the editable numbers are read back; Nom and PrixTot are left as they were, and PrixTot
    // is recomputed after this by the BeforePost step.
    const auto nombre = [&r](const char* nom) { return r.value(QLatin1String(nom)).toDouble(); };
    l.NumJour = r.value(QStringLiteral("NumJour")).toInt();
    l.Qte = r.value(QStringLiteral("Qte")).toInt();
    l.PrixUnit = nombre("PrixUnit");
    const QVariant offert = r.value(QStringLiteral("Offert"));
    // Offert may arrive as a string, counted as set when it is "true" in any case or "1", or as
    // any other type that toBool reads.
    l.Offert = offert.typeId() == QMetaType::QString
        ? offert.toString().compare(u"true"_qs, Qt::CaseInsensitive) == 0 || offert.toString() == u"1"_qs
        : offert.toBool();
    l.parts.HT1 = nombre("HT1");
    l.parts.HT2 = nombre("HT2");
    l.parts.TVA1 = nombre("TVA1");
    l.parts.TVA2 = nombre("TVA2");
    l.parts.TTC1 = nombre("TTC1");
    l.parts.TTC2 = nombre("TTC2");
}

} // namespace

TFrmBonC::TFrmBonC(ContexteEcrans& contexte, int identifiant, QWidget* parent)
    : T_FrmSaisieStd(contexte, parent)
    , dm_(contexte.velorin)
{
    setWindowTitle(u"Bon cadeau"_qs);
    // Widgets are built first, then connected, then filled; charger raises chargement_, so filling
    // the fields marks nothing as modified.
    construire();
    connecter();
    charger(identifiant);
    resize(1180, 660);
}

TFrmBonC::~TFrmBonC() = default;

// ---------------------------------------------------------------------------------------------
// Construction

void TFrmBonC::construire()
{
    // Three columns: contacts and accommodations, then services and meals, then the price,
    // stretched 3:3:2.
    auto* g = new QGridLayout(centre());
    g->setContentsMargins(6, 6, 6, 6);
    g->setHorizontalSpacing(10);
    auto* gauche = new QVBoxLayout;
    gauche->addWidget(construireContacts());
    gauche->addWidget(construireHebergements(), 1);
    auto* milieu = new QVBoxLayout;
    milieu->addWidget(construirePrestations(), 1);
    milieu->addWidget(construireRepas(), 1);
    g->addLayout(gauche, 0, 0);
    g->addLayout(milieu, 0, 1);
    g->addWidget(construirePrix(), 0, 2);
    g->setColumnStretch(0, 3);
    g->setColumnStretch(1, 3);
    g->setColumnStretch(2, 2);
}

QWidget* TFrmBonC::construireContacts()
{
    auto* cadre = new QWidget(centre());
    auto* v = new QVBoxLayout(cadre);
    v->setContentsMargins(0, 0, 0, 0);
    // The same group is built for the donor and the beneficiary. The suffix tells the object names
    // apart (edNomDon, edNomBen…), and the reference parameters fill the matching member pointers.
    const auto contact = [&](const QString& titre, const char* nom, QLineEdit*& edNom, QLineEdit*& edPrenom,
                             QToolButton*& bouton, const char* suffixe) {
        auto* gb = new QGroupBox(titre, cadre);
        gb->setObjectName(QLatin1String(nom));
        auto* g = new QGridLayout(gb);
        edNom = new QLineEdit(gb);
        edNom->setObjectName(u"edNom"_qs + QLatin1String(suffixe));
        edNom->setMaxLength(50);
        edPrenom = new QLineEdit(gb);
        edPrenom->setObjectName(u"edPrenom"_qs + QLatin1String(suffixe));
        edPrenom->setMaxLength(50);
        bouton = new QToolButton(gb);
        bouton->setObjectName(u"BtnRech"_qs + QLatin1String(suffixe));
        bouton->setText(u"..."_qs);
        bouton->setToolTip(u"Rechercher un hôte ou modifier un hôte existant"_qs);
        g->addWidget(etiquette(u"Nom"_qs, edNom, gb), 0, 0);
        g->addWidget(edNom, 0, 1);
        g->addWidget(etiquette(u"Prénom"_qs, edPrenom, gb), 0, 2);
        g->addWidget(edPrenom, 0, 3);
        g->addWidget(bouton, 0, 4);
        v->addWidget(gb);
    };
    contact(u"Donateur"_qs, "gbDonateur", edNomDon_, edPrenomDon_, btnRechDon_, "Don");
    contact(u"Bénéficiaire"_qs, "gbBeneficiaire", edNomBen_, edPrenomBen_, btnRechBen_, "Ben");

    auto* general = new QWidget(cadre);
    auto* g = new QGridLayout(general);
    g->setContentsMargins(0, 0, 0, 0);
    edDateValid_ = nomme(new ChampDate(general), "edDateValid");
    edNbJours_ = nomme(new SaisieEntier(general), "edNbJours");
    edNbJours_->setMaxLength(3);
    edNbJours_->setMaximumWidth(60);
    edNbPers_ = nomme(new SaisieEntier(general), "edNbPers");
    edNbPers_->setMaxLength(3);
    edNbPers_->setMaximumWidth(60);
    // The nights and persons under the date: on one row they would not fit the column.
    g->addWidget(etiquette(u"Valable jusqu'au"_qs, edDateValid_, general), 0, 0);
    g->addWidget(edDateValid_, 0, 1, 1, 5, Qt::AlignLeft);
    g->addWidget(etiquette(u"Nb Nuits"_qs, edNbJours_, general), 1, 0);
    g->addWidget(edNbJours_, 1, 1);
    g->addWidget(etiquette(u"Nb Pers."_qs, edNbPers_, general), 1, 2);
    g->addWidget(edNbPers_, 1, 3);
    g->setColumnStretch(6, 1);
    edRemarque_ = nomme(new QPlainTextEdit(general), "edRemarque");
    edRemarque_->setToolTip(u"Commentaires sur le bon cadeau affiché"_qs);
    edRemarque_->setTabChangesFocus(true);
    // The box is exactly three text lines high, plus a margin.
    edRemarque_->setFixedHeight(edRemarque_->fontMetrics().height() * 3 + 12);
    g->addWidget(etiquette(u"Remarques"_qs, edRemarque_, general), 2, 0, Qt::AlignTop);
    g->addWidget(edRemarque_, 2, 1, 1, 6);
    v->addWidget(general);

    // Hidden until the voucher turns out to be converted; appliquerLectureSeule then fills and
    // shows it.
    lbConverti_ = nomme(new QLabel(cadre), "lbConverti");
    lbConverti_->setWordWrap(true);
    QFont gras = lbConverti_->font();
    gras.setBold(true);
    lbConverti_->setFont(gras);
    lbConverti_->setStyleSheet(u"color: #a00000"_qs);
    lbConverti_->hide();
    v->addWidget(lbConverti_);
    return cadre;
}

QWidget* TFrmBonC::construireHebergements()
{
    gbHebergements_ = nomme(new QGroupBox(u"Hébergements"_qs, centre()), "gbHebergements");
    // A single selection, because the one selected row decides which tariffs the combo offers.
    hebergements_ = new CadreHebergements(QAbstractItemView::SingleSelection, gbHebergements_);
    // Every column within the grid at the screen's first size; the price fills what is left.
    hebergements_->liste()->setColumnWidth(0, 125);
    // The first two columns have fixed widths.
    hebergements_->liste()->setColumnWidth(1, 125);
    (new QVBoxLayout(gbHebergements_))->addWidget(hebergements_);
    return gbHebergements_;
}

QWidget* TFrmBonC::construirePrestations()
{
    auto* gb = nomme(new QGroupBox(u"Autres prestations"_qs, centre()), "gbPrestations");
    prestations_ = new CadreLignes(CadreLignes::Genre::Prestations, CadreLignes::colonnesPrestations(), gb);
    // A grid save edits bon_ through enregistrerLigne, not a table; false marks a service line.
    prestations_->modele()->enregistrer = [this](QSqlRecord& ligne) { return enregistrerLigne(ligne, false); };
    GrilleLignes* grille = prestations_->grille();
    grille->setColumnWidth(0, 110);
    grille->setColumnWidth(1, 40);
    grille->setColumnWidth(2, 70);
    grille->setColumnWidth(3, 45);
    grille->setColumnWidth(4, 75);
    (new QVBoxLayout(gb))->addWidget(prestations_);
    return gb;
}

QWidget* TFrmBonC::construireRepas()
{
    auto* gb = nomme(new QGroupBox(u"Repas"_qs, centre()), "gbRepas");
    repas_ = new CadreLignes(CadreLignes::Genre::Repas,
        CadreLignes::colonnesRepas(QStringLiteral("NumJour"), ColonneLigne::Genre::Entier, QStringLiteral("Qte")), gb);
    repas_->modele()->enregistrer = [this](QSqlRecord& ligne) { return enregistrerLigne(ligne, true); };
    // The days offered for a meal run from 1 to the nights in the box at that moment: with 3
    // nights, days 1, 2 and 3.
    repas_->choixJours([this] {
        QList<DelegueListe::Choix> choix;
        for (int jour = 1; jour <= nombreNuits(); ++jour) choix.append({QString::number(jour), jour});
        return choix;
    });
    GrilleLignes* grille = repas_->grille();
    grille->setColumnWidth(0, 110);
    grille->setColumnWidth(1, 40);
    grille->setColumnWidth(2, 45);
    grille->setColumnWidth(3, 70);
    grille->setColumnWidth(4, 75);
    (new QVBoxLayout(gb))->addWidget(repas_);
    return gb;
}

QWidget* TFrmBonC::construirePrix()
{
    gbPrix_ = nomme(new QGroupBox(u"Contrat de réservation, prix"_qs, centre()), "gbPrix");
    auto* g = new QGridLayout(gbPrix_);
    int ligne = 0;
    // Label in column 0, then the field in column 1 with an optional button beside it, then the
    // next row.
    const auto ajouter = [&](const QString& libelle, QWidget* champ, QWidget* apres = nullptr) {
        g->addWidget(etiquette(libelle, champ, gbPrix_), ligne, 0);
        if (apres)
            g->addLayout(rangee({champ, apres}), ligne, 1);
        else
            g->addWidget(champ, ligne, 1);
        ++ligne;
    };
    // Every amount box is read-only, right-aligned and wide enough for "000 000,00".
    const auto montant = [&](const char* nom) {
        auto* m = nomme(new SaisieMontant(gbPrix_), nom);
        miseEnForme::lectureSeule(m);
        m->setAlignment(Qt::AlignRight);
        m->setMinimumWidth(m->fontMetrics().horizontalAdvance(u"000 000,00"_qs) + 16);
        m->setMaximumWidth(120);
        return m;
    };
    edPrixTotal_ = montant("edPrixTotal");
    edDontTVA_ = montant("edDontTVA");
    btnDetailTTC_ = nomme(new QToolButton(gbPrix_), "BtnDetailTTC");
    btnDetailTTC_->setText(u"Détail…"_qs);
    btnDetailTTC_->setToolTip(u"Voir le détail du montant TTC"_qs);
    edAcompte_ = montant("edAcompte");
    cbAvecArrhes_ = nomme(new QCheckBox(u"Avec Arrhes"_qs, gbPrix_), "cbAvecArrhes");
    cbAvecArrhes_->setToolTip(u"Cochez la case pour demander une somme au moment de la réservation."_qs);
    edDejaPaye_ = montant("edDejaPaye");
    btnPaiements_ = nomme(new QPushButton(u"Détail des paiements "_qs, gbPrix_), "BtnPaiements");
    edResteDu_ = montant("edResteDu");
    edDateEnvoi_ = nomme(new ChampDate(gbPrix_), "edDateEnvoi");
    edDateConfirmation_ = nomme(new ChampDate(gbPrix_), "edDateConfirmation");

    ajouter(u"Prix total"_qs, edPrixTotal_, btnDetailTTC_);
    ajouter(u"Dont TVA"_qs, edDontTVA_);
    // This row is built by hand because the check box takes the place of the label.
    g->addWidget(cbAvecArrhes_, ligne, 0);
    g->addWidget(edAcompte_, ligne, 1);
    ++ligne;
    ajouter(u"Déjà payé"_qs, edDejaPaye_, btnPaiements_);
    ajouter(u"Reste dû"_qs, edResteDu_);
    ajouter(u"Envoyé le :"_qs, edDateEnvoi_);
    ajouter(u"Confirmé le :"_qs, edDateConfirmation_);

    auto* conversion = new QLabel(u"Faire de ce bon une réservation commençant le : "_qs, gbPrix_);
    conversion->setWordWrap(true);
    edDateDebRes_ = nomme(new ChampDate(gbPrix_), "edDateDebRes");
    conversion->setBuddy(edDateDebRes_);
    btnConvertir_ = nomme(new QPushButton(u"Créer la réservation"_qs, gbPrix_), "BtnConvertir");
    btnConvertir_->setToolTip(u"Créer une réservation à partir des informations du bon cadeau"_qs);
    g->addWidget(conversion, ligne++, 0, 1, 2);
    g->addLayout(rangee({edDateDebRes_, btnConvertir_}), ligne++, 0, 1, 2);

    cbApercu_ = nomme(new QCheckBox(u"Aperçu"_qs, gbPrix_), "cbApercu");
    cbApercu_->setChecked(true);
    btnEditions_ = nomme(new QPushButton(u"Editions / Mails"_qs, gbPrix_), "BtnEditions");
    auto* menu = new QMenu(btnEditions_);
    menu->setObjectName(u"MenuEditions"_qs);
    const QList<QPair<QString, EditionBonC>> entrees{
        {u"Contrat"_qs, EditionBonC::Contrat},
        {u"Facture"_qs, EditionBonC::Facture},
        {u"Mail Libre"_qs, EditionBonC::MailLibre},
        {u"Mail de relance"_qs, EditionBonC::MailRelance},
        {u"Mail Accusé réception"_qs, EditionBonC::MailAccuseReception},
        {u"Mail Remerciement"_qs, EditionBonC::MailRemerciement},
    };
    for (const auto& [texte, quoi] : entrees) {
        // Each action's lambda captures its own copy of the document kind.
        const EditionBonC edition = quoi;
        connect(menu->addAction(texte), &QAction::triggered, this, [this, edition] { EditerDocument(edition); });
    }
    btnEditions_->setMenu(menu);
    g->addLayout(rangee({cbApercu_, btnEditions_}), ligne++, 0, 1, 2);
    // The empty row below takes the spare height, so the fields stay at the top.
    g->setRowStretch(ligne, 1);
    return gbPrix_;
}

void TFrmBonC::connecter()
{
    // textEdited fires only for typing, so charger's setText calls do not mark the voucher as
    // modified.
    for (QLineEdit* e : {edNomDon_, edPrenomDon_, edNomBen_, edPrenomBen_})
        connect(e, &QLineEdit::textEdited, this, &TFrmBonC::marquerModifie);
    connect(btnRechDon_, &QToolButton::clicked, this, [this] { rechercherContact(true); });
    connect(btnRechBen_, &QToolButton::clicked, this, [this] { rechercherContact(false); });
    // The validity date changes which tariffs are offered, so the selected row's tariffs are
    // looked up again.
    connect(edDateValid_, &ChampDate::dateModifiee, this, [this] {
        marquerModifie();
        hebergementChoisi();
    });
    connect(edNbJours_, &QLineEdit::editingFinished, this, [this] {
        if (chargement_ || lectureSeule_) return;
        // Only a real change of nights marks the voucher and prices it again, because the price
        // depends on the nights; a change of persons only marks it.
        if (bon_.NbJours != nombreNuits()) {
            marquerModifie();
            RecalculerPrix();
        }
    });
    connect(edNbPers_, &QLineEdit::editingFinished, this, [this] {
        if (chargement_ || lectureSeule_) return;
        if (bon_.NbPers != nombrePersonnes()) marquerModifie();
    });
    // setPlainText in charger also fires textChanged, but marquerModifie ignores it while
    // chargement_ is set.
    connect(edRemarque_, &QPlainTextEdit::textChanged, this, &TFrmBonC::marquerModifie);
    connect(edDateConfirmation_, &ChampDate::dateModifiee, this, &TFrmBonC::marquerModifie);
    connect(edDateEnvoi_, &ChampDate::dateModifiee, this, &TFrmBonC::marquerModifie);

    connect(hebergements_->boutonAjouter(), &QPushButton::clicked, this, &TFrmBonC::ajouterHebergement);
    connect(hebergements_->boutonSupprimer(), &QPushButton::clicked, this, &TFrmBonC::supprimerHebergement);
    connect(hebergements_->liste(), &QTableWidget::itemSelectionChanged, this, &TFrmBonC::hebergementChoisi);
    connect(hebergements_->tarif(), &QComboBox::activated, this, &TFrmBonC::tarifChoisi);

    connect(prestations_->boutonAjouter(), &QPushButton::clicked, this, &TFrmBonC::ajouterPrestation);
    connect(prestations_->boutonSupprimer(), &QPushButton::clicked, this, &TFrmBonC::supprimerPrestation);
    connect(prestations_->boutonDetail(), &QToolButton::clicked, this, [this] { detailLigne(false); });
    connect(repas_->boutonAjouter(), &QPushButton::clicked, this, &TFrmBonC::ajouterRepas);
    connect(repas_->boutonSupprimer(), &QPushButton::clicked, this, &TFrmBonC::supprimerRepas);
    connect(repas_->boutonDetail(), &QToolButton::clicked, this, [this] { detailLigne(true); });

    connect(cbAvecArrhes_, &QCheckBox::toggled, this, [this] {
        // Setting the box during charger does not count as a change.
        if (chargement_) return;
        marquerModifie();
        RecalculerPrix();
    });
    connect(btnDetailTTC_, &QToolButton::clicked, this, [this] {
        // It is priced first so the detail matches the boxes; prix_ is empty until a pricing has
        // succeeded.
        RecalculerPrix();
        if (prix_) TFicheDetTVA::AfficherMontants(contexte(), prix_->montants, this);
    });
    connect(btnPaiements_, &QPushButton::clicked, this, &TFrmBonC::SaisirPaiements);
    connect(btnConvertir_, &QPushButton::clicked, this, &TFrmBonC::CreerReservation);
}

// ---------------------------------------------------------------------------------------------
// Loading and showing

void TFrmBonC::charger(int identifiant)
{
    // Handlers stay silent until the fields match the newly read voucher.
    chargement_ = true;
    bon_ = dm_.bonsCadeau().LireBonCadeau(identifiant);
    idDonateur_ = bon_.IdDonateur;
    idBenef_ = bon_.IdBenef;
    edNomDon_->setText(bon_.NomDonateur);
    edPrenomDon_->setText(bon_.PrenomDonateur);
    edNomBen_->setText(bon_.NomBenef);
    edPrenomBen_->setText(bon_.PrenomBenef);
    // A new voucher is valid for the options' months from today.
    edDateValid_->setValeur(bon_.Identifiant > 0 ? bon_.DateValid : dm_.bonsCadeau().DateValidParDefaut());
    // At least one night is shown, even when none is stored.
    edNbJours_->setText(QString::number(qMax(1, bon_.NbJours)));
    // A new voucher without persons shows an empty box; a stored one shows its count, even 0.
    edNbPers_->setText(bon_.Identifiant > 0 || bon_.NbPers > 0 ? QString::number(bon_.NbPers) : QString());
    edRemarque_->setPlainText(bon_.Remarque);
    cbAvecArrhes_->setChecked(bon_.AvecAcompte);
    edDateEnvoi_->setValeur(bon_.DateEnvContrat);
    edDateConfirmation_->setValeur(bon_.DateRecContrat);
    edDateDebRes_->setValeur(bon_.DateDebRes);
    afficherHebergements();
    rechargerLignes();
    chargement_ = false;
    // Called after chargement_ is cleared, because RecalculerPrix does nothing while loading.
    RecalculerPrix();
    // Identifiant <= 0 is a voucher not stored yet.
    if (bon_.Identifiant <= 0) {
        // A new voucher shows no price until something is priced.
        edPrixTotal_->clear();
    }
    // A converted voucher locks the screen; lbConverti_ explains why.
    lectureSeule_ = bon_.transforme();
    appliquerLectureSeule();
    // Reset last, so nothing done while loading counts as an unsaved change.
    modifie_ = false;
}

void TFrmBonC::afficherHebergements()
{
    QTableWidget* liste = hebergements_->liste();
    // Signals are blocked so rebuilding the rows does not fire hebergementChoisi.
    const QSignalBlocker blocage(liste);
    // The selected row is remembered and selected again below, when it still exists.
    const int courante = liste->currentRow();
    const QList<TLigneBonCadeau> lignes = bon_.lignesDeGenre(GenreLigneBonC::Hebergement);
    liste->setRowCount(static_cast<int>(lignes.size()));
    for (int i = 0; i < lignes.size(); ++i) {
        const TLigneBonCadeau& l = lignes.at(i);
        QString tarif;
        // A positive IdTarif is named from TypeTarif; a negative one with a price is the simple
        // tariff; otherwise the tariff cell stays empty, as does the price cell when the price is
        // 0.
        if (l.IdTarif > 0)
            tarif = dm_.acces().ChercherNom(QStringLiteral("TypeTarif"), l.IdTarif);
        else if (l.IdTarif < 0 && l.PrixTot != 0)
            tarif = Tarification::tarifSimple();
        hebergements_->afficherLigne(i, l.Nom, tarif, l.PrixTot != 0 ? texteMontant(l.PrixTot) : QString());
    }
    if (courante >= 0 && courante < lignes.size())
        liste->setCurrentCell(courante, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TFrmBonC::rechargerLignes()
{
    // Edits in progress are dropped first, because both models are replaced.
    prestations_->grille()->abandonnerEdition();
    repas_->grille()->abandonnerEdition();
    const OptionsMemoire& options = dm_.options().memoire();
    QList<QSqlRecord> prestations;
    QList<QSqlRecord> repas;
    // The index i becomes each record's Identifiant, so both grids point into the same list.
    for (int i = 0; i < bon_.lignes.size(); ++i) {
        const TLigneBonCadeau& l = bon_.lignes.at(i);
        if (l.Genre == GenreLigneBonC::Prestation) prestations.append(recordLigne(l, i, options));
        if (l.Genre == GenreLigneBonC::Repas) repas.append(recordLigne(l, i, options));
    }
    prestations_->modele()->setLignes(prestations);
    repas_->modele()->setLignes(repas);
}

void TFrmBonC::appliquerLectureSeule()
{
    if (lectureSeule_) {
        // The message gives the start date and the reservation the voucher became.
        lbConverti_->setText(BonsCadeau::messageTransforme() + dates::courte(bon_.DateDebRes)
            + BonsCadeau::texteReservationDuBon(bon_.IdReservDest));
        lbConverti_->show();
    } else {
        lbConverti_->hide();
    }
    // gbPrix_ is disabled as a whole, so payments, conversion and documents are also out of reach.
    for (QWidget* w : std::initializer_list<QWidget*>{edNomDon_, edPrenomDon_, btnRechDon_, edNomBen_, edPrenomBen_,
             btnRechBen_, edDateValid_, edNbJours_, edNbPers_, edRemarque_, hebergements_->boutonAjouter(),
             hebergements_->boutonSupprimer(), hebergements_->tarif(), gbPrix_})
        w->setEnabled(!lectureSeule_);
    prestations_->setLectureSeule(lectureSeule_);
    repas_->setLectureSeule(lectureSeule_);
}

void TFrmBonC::marquerModifie()
{
    if (!chargement_ && !lectureSeule_) modifie_ = true;
}

int TFrmBonC::nombreNuits() const
{
    // An empty box, text that is not a number, 0 or a negative count all give 1 night: "0" and
    // "abc" both give 1.
    bool ok = false;
    const int n = edNbJours_->text().trimmed().toInt(&ok);
    return ok && n > 0 ? n : 1;
}

int TFrmBonC::nombrePersonnes() const
{
    // Text that is not a number reads as 0, and a negative count is raised to 0.
    return qMax(0, edNbPers_->text().trimmed().toInt());
}

// ---------------------------------------------------------------------------------------------
// Price

void TFrmBonC::RecalculerPrix()
{
    // Nothing is priced while charger is filling the fields.
    if (chargement_) return;
    if (bon_.transforme()) {
        // Its price is the stay's now: shown as stored, with what was paid for it.
        edPrixTotal_->setMontant(bon_.montants.Total);
        // The two VAT parts are added and rounded to the cent.
        edDontTVA_->setMontant(round2(bon_.montants.TVA1 + bon_.montants.TVA2));
        edAcompte_->setMontant(bon_.Acompte);
        edDejaPaye_->setMontant(bon_.paye());
        edResteDu_->setMontant(round2(bon_.montants.Total - bon_.paye()));
        return;
    }
    // An empty number of nights counts as one, and says so.
    if (edNbJours_->text().trimmed().isEmpty()) edNbJours_->setText(QStringLiteral("1"));
    // The screen's nights, persons and deposit choice go into bon_ before it is priced.
    bon_.NbJours = nombreNuits();
    bon_.NbPers = nombrePersonnes();
    bon_.AvecAcompte = cbAvecArrhes_->isChecked();
    try {
        // prix_ keeps the last successful pricing; after a failure the boxes keep their previous
        // amounts.
        prix_ = dm_.bonsCadeau().CalculerPrixBonC(bon_);
    } catch (const std::exception& e) {
        dialogues().erreur(u"Erreur lors du calcul du prix du bon cadeau : "_qs + texteErreur(e));
        return;
    }
    // The accommodation rows are drawn again with bon_'s line prices as they now stand.
    afficherHebergements();
    const auto afficher = [](SaisieMontant* champ, double valeur) { champ->setMontant(valeur); };
    afficher(edPrixTotal_, prix_->montants.Total);
    afficher(edDontTVA_, prix_->DontTVA);
    afficher(edAcompte_, prix_->Acompte);
    // The amount already paid comes from bon_, as the ledger recorded it, not from the pricing.
    afficher(edDejaPaye_, bon_.DejaPaye);
    afficher(edResteDu_, prix_->ResteDu);
}

// ---------------------------------------------------------------------------------------------
// Contacts

void TFrmBonC::rechercherContact(bool donateur)
{
    QLineEdit* nom = donateur ? edNomDon_ : edNomBen_;
    QLineEdit* prenom = donateur ? edPrenomDon_ : edPrenomBen_;
    // The search starts from the names typed; a cancelled search changes nothing.
    const std::optional<THoteChoisi> hote = ChoixContact(contexte(), this).RechercherHote(nom->text(), prenom->text());
    if (!hote) return;
    nom->setText(hote->Nom);
    prenom->setText(hote->Prenom);
    (donateur ? idDonateur_ : idBenef_) = hote->Identifiant;
    // The chosen id lets bonEcran choose between two contacts with the same names.
    marquerModifie();
}

// ---------------------------------------------------------------------------------------------
// Accommodations and tariffs

void TFrmBonC::ajouterHebergement()
{
    // An empty name means the choice was cancelled.
    const QString nom = TFrmPrest::ChoisirHebergement(contexte(), this);
    if (nom.isEmpty()) return;
    const int idPrest = dm_.acces().ChercherIdentifiant(nom, Catalogue::table());
    if (idPrest <= 0) return;
    // ligne counts the accommodation lines before the new one, which makes it the new row's index:
    // with two accommodations the new row is 2.
    int ligne = 0;
    for (const TLigneBonCadeau& l : bon_.lignes) {
        if (l.Genre != GenreLigneBonC::Hebergement) continue;
        // An accommodation is booked once.
        if (l.IdPrest == idPrest) return;
        // A duplicate returns before this point without any message.
        ++ligne;
    }
    TLigneBonCadeau nouvelle;
    nouvelle.Genre = GenreLigneBonC::Hebergement;
    nouvelle.IdPrest = idPrest;
    nouvelle.Nom = nom;
    bon_.lignes.append(nouvelle);
    marquerModifie();
    afficherHebergements();
    // Selecting the new row offers its tariffs.
    hebergements_->liste()->setCurrentCell(ligne, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The new line has no tariff yet; pricing runs at once so the totals follow.
    RecalculerPrix();
}

void TFrmBonC::supprimerHebergement()
{
    const int ligne = hebergements_->liste()->currentRow();
    if (ligne < 0) return;
    // The visible row maps to bon_.lignes by counting only accommodation lines. With [service, A,
    // meal, B], row 1 is index 3.
    int rang = 0;
    for (int i = 0; i < bon_.lignes.size(); ++i) {
        if (bon_.lignes.at(i).Genre != GenreLigneBonC::Hebergement) continue;
        if (rang++ == ligne) {
            bon_.lignes.removeAt(i);
            break;
        }
    }
    // The combo's tariffs are emptied and no row stays selected, so no tariff can be applied to a
    // removed line.
    hebergements_->viderTarifs();
    hebergements_->liste()->clearSelection();
    marquerModifie();
    RecalculerPrix();
}

namespace {

// The accommodation line shown at a row of the list.
TLigneBonCadeau* ligneHebergement(TBonCadeau& bon, int rangee)
{
    // The same counting as supprimerHebergement. It returns nullptr for row -1 or a row past the
    // end, and the pointer is valid only until bon_.lignes changes.
    int rang = 0;
    for (TLigneBonCadeau& l : bon.lignes) {
        if (l.Genre != GenreLigneBonC::Hebergement) continue;
        if (rang++ == rangee) return &l;
    }
    return nullptr;
}

} // namespace

void TFrmBonC::hebergementChoisi()
{
    // Loading and the read-only state do not look up tariffs.
    if (chargement_ || lectureSeule_) return;
    TLigneBonCadeau* ligne = ligneHebergement(bon_, hebergements_->liste()->currentRow());
    // currentRow can outlive a cleared selection, so an actual selection is also required.
    if (!ligne || hebergements_->liste()->selectedItems().isEmpty()) return;
    QStringList offerts;
    try {
        // Only the tariffs valid at the validity date are offered, sorted.
        offerts = Tarification::trierTarifs(dm_.bonsCadeau().TarifsBonC(ligne->IdPrest, edDateValid_->valeur()));
    } catch (const std::exception& e) {
        dialogues().erreur(u"Erreur pendant la recherche des tarifs : "_qs + texteErreur(e));
        return;
    }
    QString actuel;
    if (ligne->IdTarif > 0)
        actuel = dm_.acces().ChercherNom(QStringLiteral("TypeTarif"), ligne->IdTarif);
    else if (ligne->IdTarif < 0 && ligne->PrixTot != 0)
        actuel = Tarification::tarifSimple();
    // The combo shows choisi, which is taken from the offered tariffs with the line's current
    // tariff as a hint.
    const QString choisi = Tarification::choisirTarif(offerts, actuel);
    hebergements_->proposerTarifs(offerts, choisi);
    // With no tariff at all the line keeps what it has and a warning is shown. Otherwise the shown
    // tariff is applied when it differs from the line's, or when it is the only one and the line
    // has no price yet.
    if (offerts.isEmpty()) {
        dialogues().avertissement(Tarification::messageAucunTarif());
        return;
    }
    // The row takes the tariff shown: a single one, or the first when it had none.
    if (choisi != actuel || (offerts.size() == 1 && ligne->PrixTot == 0)) tarifChoisi();
}

void TFrmBonC::tarifChoisi()
{
    if (chargement_ || lectureSeule_) return;
    TLigneBonCadeau* ligne = ligneHebergement(bon_, hebergements_->liste()->currentRow());
    if (!ligne || hebergements_->tarif()->currentIndex() < 0) return;
    const QString nom = hebergements_->tarif()->currentText();
    // The combo's name becomes the line's tariff identifier.
    ligne->IdTarif = dm_.tarification().IdentifiantTarif(nom);
    // A tariff that includes meals rebuilds the half-board meals for the current nights and
    // persons; the grids are reloaded because meal lines changed.
    if (dm_.tarification().TarifAvecRepas(nom)) {
        bon_.NbJours = nombreNuits();
        bon_.NbPers = nombrePersonnes();
        try {
            dm_.bonsCadeau().RepasDemiPension(bon_);
        } catch (const std::exception& e) {
            // After an error the tariff is still kept and the price is still recomputed.
            dialogues().erreur(u"Erreur lors de la mise à jour des repas de la demi-pension : "_qs + texteErreur(e));
        }
        rechargerLignes();
    }
    marquerModifie();
    RecalculerPrix();
}

// ---------------------------------------------------------------------------------------------
// Service and meal lines

bool TFrmBonC::enregistrerLigne(QSqlRecord& ligne, bool repas)
{
    // Identifiant is the line's position in bon_.lignes; a position out of range makes the grid's
    // save fail.
    const int position = ligne.value(QStringLiteral("Identifiant")).toInt();
    if (position < 0 || position >= bon_.lignes.size()) return false;
    TLigneBonCadeau& l = bon_.lignes[position];
    // The BeforePost step recomputes the line's prices, and both are written back into the record
    // so the grid shows them.
    lireRecord(ligne, l);
    if (repas)
        BonsCadeau::BonCRepasBeforePost(l);
    else
        BonsCadeau::BonCPrestBeforePost(l);
    ligne.setValue(QStringLiteral("PrixTot"), l.PrixTot);
    ligne.setValue(QStringLiteral("PrixUnit"), l.PrixUnit);
    marquerModifie();
    // The totals follow once the grid is done with the value.
    QMetaObject::invokeMethod(this, &TFrmBonC::RecalculerPrix, Qt::QueuedConnection);
    return true;
}

void TFrmBonC::ajouterPrestation()
{
    // A negative id means the choice was cancelled.
    const int idPrest = TFrmPrest::ChoisirPrestation(contexte(), this);
    if (idPrest < 0) return;
    // bon_ takes the screen's nights and persons before AjouterPrestBonC reads it.
    bon_.NbJours = nombreNuits();
    bon_.NbPers = nombrePersonnes();
    try {
        dm_.bonsCadeau().AjouterPrestBonC(bon_, idPrest);
    } catch (const std::exception& e) {
        dialogues().erreur(u"Erreur lors de l'ajout d'une prestation : "_qs + texteErreur(e));
        return;
    }
    rechargerLignes();
    marquerModifie();
    RecalculerPrix();
    prestations_->grille()->setFocus();
    // The grid's last row is opened for editing.
    prestations_->grille()->editerLigne(prestations_->modele()->rowCount() - 1);
}

void TFrmBonC::ajouterRepas()
{
    const TFrmPrest::ChoixRepas choix = TFrmPrest::ChoisirRepas(contexte(), this);
    if (choix.Identifiant < 0) return;
    bon_.NbJours = nombreNuits();
    bon_.NbPers = nombrePersonnes();
    try {
        // TousLesJours comes from the choice dialog and is passed on as it is.
        dm_.bonsCadeau().AjouterRepasBonC(bon_, choix.Identifiant, choix.TousLesJours);
    } catch (const std::exception& e) {
        dialogues().erreur(u"Erreur lors de l'ajout d'un repas : "_qs + texteErreur(e));
        return;
    }
    rechargerLignes();
    marquerModifie();
    RecalculerPrix();
    repas_->grille()->setFocus();
    repas_->grille()->editerLigne(repas_->modele()->rowCount() - 1);
}

void TFrmBonC::supprimerPrestation()
{
    const int ligne = prestations_->ligneCourante();
    if (ligne < 0) return;
    // Removing shifts every later index, so the grids are rebuilt at once to keep the records'
    // Identifiant in step.
    bon_.lignes.removeAt(prestations_->modele()->identifiant(ligne));
    rechargerLignes();
    marquerModifie();
    RecalculerPrix();
}

void TFrmBonC::supprimerRepas()
{
    const int ligne = repas_->ligneCourante();
    if (ligne < 0) return;
    // The same index rule as supprimerPrestation.
    bon_.lignes.removeAt(repas_->modele()->identifiant(ligne));
    rechargerLignes();
    marquerModifie();
    RecalculerPrix();
}

void TFrmBonC::detailLigne(bool repas)
{
    const CadreLignes* cadre = repas ? repas_ : prestations_;
    const int ligne = cadre->ligneCourante();
    if (ligne < 0) return;
    // The detail dialog edits a copy of the record; cancelling leaves the line as it was.
    QSqlRecord enregistrement = cadre->modele()->lignes().at(ligne);
    if (!TFicheDetTVA::EditerLigne(contexte(), enregistrement, this)) return;
    // The accepted record is saved exactly as a grid edit would be, then the grids are redrawn.
    enregistrerLigne(enregistrement, repas);
    rechargerLignes();
}

// ---------------------------------------------------------------------------------------------
// Checking and saving

bool TFrmBonC::ValiderBon(bool pourConversion)
{
    // Pricing first makes the price box hold the current total before it is checked.
    RecalculerPrix();
    // The check receives the texts as typed; RaisonsRefusBonC decides what is acceptable.
    TSaisieBonC saisie;
    saisie.PourConversion = pourConversion;
    saisie.NbJours = edNbJours_->text();
    saisie.NbPers = edNbPers_->text();
    saisie.DateValid = edDateValid_->valeur();
    saisie.NomDonateur = edNomDon_->text().trimmed();
    saisie.PrenomDonateur = edPrenomDon_->text().trimmed();
    saisie.NomBenef = edNomBen_->text().trimmed();
    saisie.PrenomBenef = edPrenomBen_->text().trimmed();
    const QTableWidget* liste = hebergements_->liste();
    for (int i = 0; i < liste->rowCount(); ++i) {
        const auto texte = [&](int c) {
            const QTableWidgetItem* item = liste->item(i, c);
            return item ? item->text() : QString();
        };
        // The accommodation rows are passed as their displayed name, tariff and price texts.
        saisie.hebergements.append({texte(0), texte(1), texte(2)});
    }
    saisie.Prix = edPrixTotal_->text();
    saisie.Acompte = edAcompte_->text();
    saisie.DejaPaye = edDejaPaye_->text();
    // The check can create a missing contact through this callback. It returns -1 when creation is
    // cancelled, and on success the new names are put in the boxes.
    saisie.creerContact = [this](bool donateur, const QString& nom, const QString& prenom) {
        const std::optional<THoteChoisi> hote = ChoixContact(contexte(), this).CreerHote(nom, prenom);
        if (!hote) return -1;
        (donateur ? edNomDon_ : edNomBen_)->setText(hote->Nom);
        (donateur ? edPrenomDon_ : edPrenomBen_)->setText(hote->Prenom);
        return hote->Identifiant;
    };
    const QStringList raisons = dm_.bonsCadeau().RaisonsRefusBonC(saisie);
    // The defaults the check gave to empty boxes are shown.
    edNbJours_->setText(saisie.NbJours);
    // The same holds for the persons box.
    edNbPers_->setText(saisie.NbPers);
    if (!raisons.isEmpty()) {
        dialogues().avertissement(BonsCadeau::MessageRefusBonC(raisons));
        return false;
    }
    return true;
}

TBonCadeau TFrmBonC::bonEcran()
{
    // It starts from bon_ and takes every field from the screen.
    TBonCadeau bon = bon_;
    Contacts& contacts = dm_.contacts();
    // The contacts are first found by the typed names.
    bon.IdDonateur = contacts.ContactParNom(edNomDon_->text().trimmed(), edPrenomDon_->text().trimmed());
    // The beneficiary follows the same rule as the donor.
    bon.IdBenef = contacts.ContactParNom(edNomBen_->text().trimmed(), edPrenomBen_->text().trimmed());
    // Two guests of the same names: the one picked with the search button.
    if (idDonateur_ > 0 && contacts.ContactParNom(edNomDon_->text().trimmed(), edPrenomDon_->text().trimmed()) > 0) {
        QString nom, prenom;
        // The contact picked with the search button wins only while its names still match the
        // boxes, case ignored; names typed afterwards drop the earlier pick.
        if (contacts.NomPrenomContact(idDonateur_, nom, prenom)
            && nom.compare(edNomDon_->text().trimmed(), Qt::CaseInsensitive) == 0
            && prenom.compare(edPrenomDon_->text().trimmed(), Qt::CaseInsensitive) == 0)
            bon.IdDonateur = idDonateur_;
    }
    // The picked beneficiary wins under the same condition of matching names, case ignored.
    if (idBenef_ > 0) {
        QString nom, prenom;
        if (contacts.NomPrenomContact(idBenef_, nom, prenom)
            && nom.compare(edNomBen_->text().trimmed(), Qt::CaseInsensitive) == 0
            && prenom.compare(edPrenomBen_->text().trimmed(), Qt::CaseInsensitive) == 0)
            bon.IdBenef = idBenef_;
    }
    bon.NbJours = nombreNuits();
    bon.NbPers = nombrePersonnes();
    bon.DateValid = edDateValid_->valeur();
    bon.DateEnvContrat = edDateEnvoi_->valeur();
    bon.DateRecContrat = edDateConfirmation_->valeur();
    bon.Remarque = edRemarque_->toPlainText();
    bon.AvecAcompte = cbAvecArrhes_->isChecked();
    return bon;
}

bool TFrmBonC::EnregistrerBon()
{
    TBonCadeau bon = bonEcran();
    // On refusal the screen keeps the user's input as it is.
    if (!dm_.bonsCadeau().EnregistrerBonCadeau(bon)) return false;
    modifie_ = false;
    emit bonEnregistre(bon.Identifiant);
    // Reloading from the store gives a new voucher its identifier and clears modifie_.
    charger(bon.Identifiant);
    return true;
}

bool TFrmBonC::Valider()
{
    // A converted voucher closes without saving anything.
    if (lectureSeule_) return true;
    // A new voucher nothing was typed into is simply left.
    if (!modifie_) return true;
    // Checked before saving; a refusal keeps the dialog open.
    if (!ValiderBon()) return false;
    return EnregistrerBon();
}

// ---------------------------------------------------------------------------------------------
// Payments, conversion, documents

void TFrmBonC::SaisirPaiements()
{
    RecalculerPrix();
    // There is nothing to pay while the price is empty or zero.
    if (edPrixTotal_->text().trimmed().isEmpty() || edPrixTotal_->montant().value_or(0) == 0) {
        dialogues().information(u"Vous n'avez pas encore saisi le prix du bon cadeau, vous ne pouvez pas saisir des "
                                u"paiements."_qs);
        return;
    }
    // The ledger names a stored voucher: a new or changed one is saved first.
    if (bon_.Identifiant <= 0 || modifie_) {
        if (!ValiderBon() || !EnregistrerBon()) return;
    }
    // The amount proposed is the deposit while nothing is paid, then the rest due. Total 300 with
    // deposit 90: 90 at first, then 210 once 90 is paid.
    const double propose = bon_.DejaPaye != 0 ? edResteDu_->montant().value_or(0) : edAcompte_->montant().value_or(0);
    // A voucher is passed to the ledger as its negative identifier, the same convention as the
    // variable fields.
    const double paye = TFrmSaisieRecettes::SaisirEncaissements(contexte(), -bon_.Identifiant, propose, this);
    // The ledger kept the voucher's paid amount: shown as stored.
    const bool modifieAvant = modifie_;
    bon_.DejaPaye = paye;
    RecalculerPrix();
    modifie_ = modifieAvant;
}

void TFrmBonC::CreerReservation()
{
    if (lectureSeule_) return;
    const QDate debut = edDateDebRes_->valeur();
    if (!debut.isValid()) {
        dialogues().information(u"Vous devez tout d'abord choisir la date de début de la réservation."_qs);
        return;
    }
    const QDate dateValid = edDateValid_->valeur();
    // A voucher past its validity date is converted only when the question is answered yes.
    if (dateValid.isValid() && dateValid < contexte().services.horloge.aujourdhui()
        && !dialogues().question(BonsCadeau::questionBonPerime(dateValid)))
        return;
    // The check is run in its conversion form.
    if (!ValiderBon(true)) return;
    if (bon_.Identifiant <= 0 || modifie_) {
        if (!EnregistrerBon()) return;
    }
    const int identifiant = bon_.Identifiant;
    // A result <= 0 means no reservation was created, and the voucher stays as it is.
    const int reservation = dm_.bonsCadeau().BonVersReservation(identifiant, debut);
    if (reservation <= 0) return;
    // The main window's planning is told to refresh, so the new reservation appears there.
    envoyerMessage(contexte().fenetrePrincipale, WMActualiserPlanning);
    dialogues().information(BonsCadeau::messageSucces());
    // Reloaded: the voucher is now converted, so the screen turns read-only.
    charger(identifiant);
    emit bonEnregistre(identifiant);
}

void TFrmBonC::EditerDocument(EditionBonC quoi)
{
    if (lectureSeule_) return;
    // A contract or invoice is always checked first. Other kinds are checked only when the voucher
    // is new or changed, and it is saved only in that case.
    if (quoi == EditionBonC::Contrat || quoi == EditionBonC::Facture || bon_.Identifiant <= 0 || modifie_) {
        if (!ValiderBon()) return;
        if ((bon_.Identifiant <= 0 || modifie_) && !EnregistrerBon()) return;
    }
    const int identifiant = bon_.Identifiant;
    {
        // The output context lasts only for this block and ends before charger runs.
        SortieDocumentsActive sortie(contexte(), this);
        if (!dm_.bonsCadeau().EditionBonCadeau(identifiant, quoi, cbApercu_->isChecked())) return;
    }
    // The dates and the number the document wrote.
    charger(identifiant);
}

} // namespace velorin
