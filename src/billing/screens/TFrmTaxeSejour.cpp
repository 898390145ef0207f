/*
 * Edits the tourist tax settings: the commune, the category, the collection period in months and a
 * grid of tariffs, each row with a start date, a regime combo and four numbers. The constructor
 * loads the stored settings through service(), fills the grid and proposes the previous whole
 * collection period for the declaration. parametres reads the widgets back into a ParamTaxeSejour,
 * checking each cell and sorting the tariffs by date. Valider stores that result, while Apercu and
 * ExporterCsv build a declaration from the same unsaved values. service() builds a new TaxeSejour
 * on each call.
 */
#include "billing/screens/TFrmTaxeSejour.h"

#include "base/Dialogues.h"
#include "base/Horloge.h"
#include "base/NombresFr.h"
#include "editions/ListeGroupee.h"
#include "store/DMCommun.h"
#include "store/Options.h"
#include "ui/ChampDate.h"
#include "ui/Edition.h"
#include "ui/ServicesMetier.h"

#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velorin {

namespace {

// parametres relies on ColTarif through ColRegion being contiguous and in the same order as its
// array of value pointers.
enum Colonne { ColDate, ColRegime, ColTarif, ColPourcentage, ColDepartement, ColRegion, nombreColonnes };
// Collection periods in months, in the combo's order. Each item carries its month count as data,
// and 12 is shown as yearly.
const QList<int> periodes{1, 3, 4, 6, 12};

// A number typed the French way ("0,88", "10 %", "1 000,5"); nothing when it is none.
std::optional<double> lireNombre(QString texte)
{
    // Strips percent signs and ordinary, no-break and narrow no-break spaces used as thousands
    // separators, then turns the decimal comma into a dot. For example "1 000,5" becomes "1000.5"
    // and reads as 1000.5, and "10 %" reads as 10.
    texte.remove(QLatin1Char('%'))
        .remove(QLatin1Char(' '))
        .remove(QChar(0x00A0))
        .remove(QChar(0x202F))
        .replace(QLatin1Char(','), QLatin1Char('.'));
    texte.remove(QStringLiteral("€"));
    // An empty cell, or one holding only these signs, reads as 0 instead of being refused, so
    // blank number cells are accepted.
    if (texte.isEmpty()) return 0.0;
    bool ok = false;
    const double valeur = texte.toDouble(&ok);
    // Text that is not a number, or that parses to an infinite or NaN value, gives nothing, and
    // the caller warns about it.
    if (!ok || !std::isfinite(valeur)) return std::nullopt;
    return valeur;
}

} // namespace

TFrmTaxeSejour::TFrmTaxeSejour(ContexteEcrans& contexte, QWidget* parent)
    : T_FrmSaisieStd(contexte, parent)
{
    setWindowTitle(u"Taxe de séjour"_qs);
    auto* disposition = new QVBoxLayout(centre());
    disposition->setContentsMargins(16, 12, 16, 8);

    auto* champs = new QFormLayout;
    edCommune_ = new QLineEdit(centre());
    edCommune_->setObjectName(QStringLiteral("edCommune"));
    edCommune_->setMaxLength(60);
    edCategorie_ = new QLineEdit(centre());
    edCategorie_->setObjectName(QStringLiteral("edCategorie"));
    edCategorie_->setMaxLength(60);
    edCategorie_->setPlaceholderText(u"Chambres d'hôtes"_qs);
    cbPeriode_ = new QComboBox(centre());
    cbPeriode_->setObjectName(QStringLiteral("cbPeriode"));
    for (const int mois : periodes)
        cbPeriode_->addItem(mois == 1 ? u"Chaque mois"_qs
                : mois == 12          ? u"Chaque année"_qs
                                      : u"Tous les %1 mois"_qs.arg(mois),
            mois);
    champs->addRow(u"Commune :"_qs, edCommune_);
    champs->addRow(u"Catégorie de l'hébergement :"_qs, edCategorie_);
    champs->addRow(u"Période de perception :"_qs, cbPeriode_);
    disposition->addLayout(champs);

    auto* titreTarifs = new QLabel(
        u"Tarifs de la commune, par date d'application. Au réel : un tarif par personne et par nuit, ou, pour un "
        u"hébergement non classé, un pourcentage du prix par personne et par nuit hors taxes, plafonné au tarif "
        u"indiqué. Les taxes additionnelles (département, région) s'ajoutent en pourcentage."_qs,
        centre());
    titreTarifs->setWordWrap(true);
    disposition->addWidget(titreTarifs);
    grille_ = new QTableWidget(0, nombreColonnes, centre());
    grille_->setObjectName(QStringLiteral("grilleTarifs"));
    grille_->setHorizontalHeaderLabels({u"Date d'application"_qs, u"Régime"_qs, u"Tarif ou plafond (€)"_qs,
        u"Pourcentage (%)"_qs, u"Département (%)"_qs, u"Région (%)"_qs});
    grille_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grille_->horizontalHeader()->setStretchLastSection(true);
    grille_->verticalHeader()->hide();
    disposition->addWidget(grille_, 1);
    auto* boutonsTarifs = new QHBoxLayout;
    auto* ajouter = new QPushButton(u"&Ajouter un tarif"_qs, centre());
    ajouter->setObjectName(QStringLiteral("BtnAjouterTarif"));
    auto* supprimer = new QPushButton(u"&Supprimer le tarif"_qs, centre());
    supprimer->setObjectName(QStringLiteral("BtnSupprimerTarif"));
    boutonsTarifs->addWidget(ajouter);
    boutonsTarifs->addWidget(supprimer);
    boutonsTarifs->addStretch(1);
    disposition->addLayout(boutonsTarifs);

    auto* cadre = new QGroupBox(u"Déclaration à la commune"_qs, centre());
    auto* ligne = new QHBoxLayout(cadre);
    edDebut_ = new ChampDate(cadre);
    edDebut_->setObjectName(QStringLiteral("edDebut"));
    edFin_ = new ChampDate(cadre);
    edFin_->setObjectName(QStringLiteral("edFin"));
    auto* apercu = new QPushButton(u"A&perçu"_qs, cadre);
    apercu->setObjectName(QStringLiteral("BtnApercu"));
    auto* csv = new QPushButton(u"Enregistrer en &CSV..."_qs, cadre);
    csv->setObjectName(QStringLiteral("BtnCsv"));
    ligne->addWidget(new QLabel(u"Séjours arrivés du"_qs, cadre));
    ligne->addWidget(edDebut_);
    ligne->addWidget(new QLabel(u"au"_qs, cadre));
    ligne->addWidget(edFin_);
    ligne->addStretch(1);
    ligne->addWidget(apercu);
    ligne->addWidget(csv);
    disposition->addWidget(cadre);

    const ParamTaxeSejour param = service().lireParam();
    edCommune_->setText(param.commune);
    edCategorie_->setText(param.categorie);
    // A stored period that is not in the list gives indexOf -1, which is clamped to the first
    // entry, monthly.
    cbPeriode_->setCurrentIndex(std::max<qsizetype>(0, periodes.indexOf(param.periodeMois)));
    for (const TarifTaxe& t : param.tarifs) ajouterLigne(t);
    // The declaration dates default to the last complete period before today.
    const auto [debut, fin] = periodePrecedente(contexte.services.horloge.aujourdhui(), param.periodeMois);
    edDebut_->setValeur(debut);
    edFin_->setValeur(fin);

    connect(ajouter, &QPushButton::clicked, this, &TFrmTaxeSejour::AjouterTarif);
    connect(supprimer, &QPushButton::clicked, this, &TFrmTaxeSejour::SupprimerTarif);
    connect(apercu, &QPushButton::clicked, this, &TFrmTaxeSejour::Apercu);
    connect(csv, &QPushButton::clicked, this, &TFrmTaxeSejour::ExporterCsv);
    resize(900, 540);
}

TaxeSejour TFrmTaxeSejour::service()
{
    // A fresh service is built on every call, with the base, the dialogs and the PrixTaxeSej value
    // read from the options.
    return TaxeSejour(commun().base(), dialogues(), contexte().velorin.options().memoire().PrixTaxeSej);
}

std::pair<QDate, QDate> TFrmTaxeSejour::periodePrecedente(const QDate& aujourdhui, int periodeMois)
{
    // Clamping to 1 prevents a division by zero when a period of 0 or less is stored.
    const int mois = std::max(1, periodeMois);
    // Periods start in January: the one holding today, then the one before it.
    const int debutCourant = (aujourdhui.month() - 1) / mois * mois + 1;
    const QDate courant(aujourdhui.year(), debutCourant, 1);
    const QDate debut = courant.addMonths(-mois);
    return {debut, courant.addDays(-1)};
}

void TFrmTaxeSejour::ajouterLigne(const TarifTaxe& t)
{
    const int ligne = grille_->rowCount();
    grille_->insertRow(ligne);
    // The date is written in the same dd/MM/yyyy format that parametres parses back.
    grille_->setItem(ligne, ColDate, new QTableWidgetItem(t.debut.toString(QStringLiteral("dd/MM/yyyy"))));
    // The regime is a combo placed in the cell, not an item. Index 1 stands for Pourcentage and
    // anything else stands for Fixe, both here and in parametres.
    auto* regime = new QComboBox(grille_);
    regime->addItems({u"Tarif par personne et par nuit"_qs, u"Pourcentage (non classé)"_qs});
    regime->setCurrentIndex(t.regime == TarifTaxe::Regime::Pourcentage ? 1 : 0);
    grille_->setCellWidget(ligne, ColRegime, regime);
    const auto nombre = [&](int colonne, double valeur) {
        auto* cellule = new QTableWidgetItem(nombres::texteFr(valeur));
        cellule->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grille_->setItem(ligne, colonne, cellule);
    };
    nombre(ColTarif, t.tarif);
    nombre(ColPourcentage, t.pourcentage);
    nombre(ColDepartement, t.departement);
    nombre(ColRegion, t.region);
}

void TFrmTaxeSejour::AjouterTarif()
{
    TarifTaxe t;
    // Only a non-empty grid is read back. An unreadable cell shows parametres' warning and leaves
    // the new row at TarifTaxe's defaults. Because parametres sorts by date, last() is the latest
    // tariff.
    if (grille_->rowCount() > 0) {
        // A new tariff starts from the last one, from the 1st of January after today.
        if (const auto lus = parametres(); lus && !lus->tarifs.isEmpty()) t = lus->tarifs.last();
    }
    // The start date is always the next 1 January, whatever tariff was copied.
    t.debut = QDate(contexte().services.horloge.aujourdhui().year() + 1, 1, 1);
    ajouterLigne(t);
    grille_->setCurrentCell(grille_->rowCount() - 1, ColDate);
}

void TFrmTaxeSejour::SupprimerTarif()
{
    const int ligne = grille_->currentRow();
    if (ligne < 0) {
        dialogues().information(u"Sélectionnez d'abord le tarif à supprimer."_qs);
        return;
    }
    // The row leaves only the grid; the stored tariffs change only when OK is pressed.
    grille_->removeRow(ligne);
}

std::optional<ParamTaxeSejour> TFrmTaxeSejour::parametres()
{
    ParamTaxeSejour p;
    p.commune = edCommune_->text().trimmed();
    p.categorie = edCategorie_->text().trimmed();
    p.periodeMois = cbPeriode_->currentData().toInt();
    for (int ligne = 0; ligne < grille_->rowCount(); ++ligne) {
        const auto texte = [&](int colonne) {
            return grille_->item(ligne, colonne) ? grille_->item(ligne, colonne)->text() : QString();
        };
        TarifTaxe t;
        t.debut = QDate::fromString(texte(ColDate).trimmed(), QStringLiteral("dd/MM/yyyy"));
        // The first unreadable row stops the whole read with a warning that gives its 1-based line
        // number.
        if (!t.debut.isValid()) {
            dialogues().avertissement(u"La date d'application du tarif de la ligne %1 n'est pas une date "
                                      u"(jj/mm/aaaa)."_qs.arg(ligne + 1));
            return std::nullopt;
        }
        // Without a combo in the cell, t.regime keeps TarifTaxe's default.
        if (auto* regime = qobject_cast<QComboBox*>(grille_->cellWidget(ligne, ColRegime)))
            t.regime = regime->currentIndex() == 1 ? TarifTaxe::Regime::Pourcentage : TarifTaxe::Regime::Fixe;
        double* valeurs[] = {&t.tarif, &t.pourcentage, &t.departement, &t.region};
        for (int c = ColTarif; c <= ColRegion; ++c) {
            const std::optional<double> n = lireNombre(texte(c));
            if (!n) {
                dialogues().avertissement(
                    u"La valeur « %1 » de la ligne %2 n'est pas un nombre."_qs.arg(texte(c)).arg(ligne + 1));
                return std::nullopt;
            }
            *valeurs[c - ColTarif] = *n;
        }
        p.tarifs.append(t);
    }
    // Tariffs are sorted by start date whatever order the rows are in. std::sort does not keep the
    // order of two tariffs with the same date.
    std::sort(
        p.tarifs.begin(), p.tarifs.end(), [](const TarifTaxe& a, const TarifTaxe& b) { return a.debut < b.debut; });
    return p;
}

bool TFrmTaxeSejour::Valider()
{
    const std::optional<ParamTaxeSejour> p = parametres();
    // False when a cell cannot be read or the service does not store the settings.
    return p && service().enregistrerParam(*p);
}

std::optional<DeclarationTaxe> TFrmTaxeSejour::declaration()
{
    // Either date field refusing to finish its entry stops the declaration without a message here.
    if (!edDebut_->terminerSaisie() || !edFin_->terminerSaisie()) return std::nullopt;
    const QDate debut = edDebut_->valeur();
    const QDate fin = edFin_->valeur();
    if (!debut.isValid() || !fin.isValid() || fin < debut) {
        dialogues().information(u"Indiquez la période de la déclaration : une date de début, puis une date de fin "
                                u"qui ne la précède pas."_qs);
        return std::nullopt;
    }
    // The declaration counts with the tariffs the screen shows; they are stored only by OK.
    const std::optional<ParamTaxeSejour> p = parametres();
    if (!p) return std::nullopt;
    // The reasons returned by verifierParam are shown together, one per line, and no declaration
    // is built.
    if (const QStringList raisons = verifierParam(*p); !raisons.isEmpty()) {
        dialogues().avertissement(raisons.join(QLatin1Char('\n')));
        return std::nullopt;
    }
    return service().declaration(debut, fin, p);
}

void TFrmTaxeSejour::Apercu()
{
    const std::optional<DeclarationTaxe> d = declaration();
    if (!d) return;
    // The preview is built from the declaration's grouped list and uses the screen's services.
    EditionGroupee edition(d->liste());
    edition.definirServices(contexte().services);
    edition.apercu(this);
}

void TFrmTaxeSejour::ExporterCsv()
{
    const std::optional<DeclarationTaxe> d = declaration();
    if (!d) return;
    // The suggested file name carries the period as TaxeSejour_<start>_<end>.csv, with both dates
    // written as yyyyMMdd.
    QString chemin = dialogues().choisirFichierAEnregistrer(u"Enregistrer la déclaration de la taxe de séjour"_qs,
        u"TaxeSejour_%1_%2.csv"_qs.arg(
            d->debut.toString(QStringLiteral("yyyyMMdd")), d->fin.toString(QStringLiteral("yyyyMMdd"))),
        u"Fichiers CSV (*.csv)"_qs);
    if (chemin.isEmpty()) return;
    // The extension is appended only when it is missing, compared without case, so a name ending
    // in ".CSV" is kept as it is.
    if (!chemin.endsWith(u".csv"_qs, Qt::CaseInsensitive)) chemin += u".csv"_qs;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open, write or commit leaves any existing file unchanged.
    QSaveFile fichier(chemin);
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(d->csv()) < 0 || !fichier.commit()) {
        dialogues().erreur(u"Le fichier « %1 » n'a pas pu être écrit : %2"_qs.arg(chemin, fichier.errorString()));
        return;
    }
    // The confirmation also gives the total due, formatted with two decimals.
    dialogues().information(u"La déclaration est enregistrée dans le fichier « %1 ». Taxe due : %2 €."_qs.arg(
        chemin, nombres::formater(u"#,##0.00"_qs, d->totalDu())));
}

} // namespace velorin
