#include "reservations/screens/ChoixParDefaut.h"

#include "catalogue/Catalogue.h"
#include "reservations/LignesSejour.h"
#include "store/AccesDonnees.h"
#include "ui/ChampsSaisie.h"
#include "ui/ServicesMetier.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velorin::choixParDefaut {

namespace {

QString titreChoix(int typePrest)
{
    switch (typePrest) {
    case TypePrestation::Hebergement: return u"Choix d'un hébergement"_qs;
    case TypePrestation::Repas: return u"Choix d'un repas"_qs;
    default: return u"Choix d'une prestation"_qs;
    }
}

QStringList nomsArticles(ServicesMetier& dm, int typePrest)
{
    if (typePrest == TypePrestation::Hebergement) {
        QStringList noms;
        // Room names are listed in the order the catalogue gives them, unsorted.
        for (const TChambrePlanning& chambre : dm.catalogue().ListerChambres()) noms.append(chambre.Nom);
        return noms;
    }
    // Distinct names of the Prestation rows whose TypePrest equals typePrest, bound as a
    // parameter.
    QStringList noms = dm.acces().ValeursDistinctes(
        QStringLiteral("Prestation"), QStringLiteral("Nom"), {}, QStringLiteral("TypePrest = ?"), {typePrest});
    // Case is ignored, so "apéritif" comes before "Bière".
    std::sort(noms.begin(), noms.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return noms;
}

// The list, with the meal's check box when tousLesJours is given; the chosen name, or nothing.
std::optional<QString> choisirNom(ServicesMetier& dm, int typePrest, QWidget* parent, bool* tousLesJours = nullptr)
{
    QDialog dialogue(parent);
    dialogue.setObjectName(QStringLiteral("ChoixArticle"));
    dialogue.setWindowTitle(titreChoix(typePrest));
    auto* disposition = new QVBoxLayout(&dialogue);
    auto* liste = new QListWidget(&dialogue);
    liste->setObjectName(QStringLiteral("ListeArticles"));
    liste->addItems(nomsArticles(dm, typePrest));
    // The first name is preselected so OK alone picks something; an empty list has nothing
    // current, and OK then gives nothing.
    if (liste->count() > 0) liste->setCurrentRow(0);
    disposition->addWidget(liste);
    QCheckBox* caseJours = nullptr;
    // The check box is only added when a place for its answer is given.
    if (tousLesJours) {
        caseJours = new QCheckBox(u"Ajouter le repas sélectionné à tous les jours de la réservation"_qs, &dialogue);
        caseJours->setObjectName(QStringLiteral("cbTousLesJours"));
        disposition->addWidget(caseJours);
    }
    auto* boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialogue);
    boutons->button(QDialogButtonBox::Ok)->setText(u"&OK"_qs);
    boutons->button(QDialogButtonBox::Cancel)->setText(u"&Annuler"_qs);
    disposition->addWidget(boutons);
    QObject::connect(boutons, &QDialogButtonBox::accepted, &dialogue, &QDialog::accept);
    QObject::connect(boutons, &QDialogButtonBox::rejected, &dialogue, &QDialog::reject);
    QObject::connect(liste, &QListWidget::itemDoubleClicked, &dialogue, &QDialog::accept);
    dialogue.resize(360, 320);
    // Cancelling, or OK with nothing current, gives nothing and leaves *tousLesJours as it was.
    if (dialogue.exec() != QDialog::Accepted || !liste->currentItem()) return std::nullopt;
    if (caseJours) *tousLesJours = caseJours->isChecked();
    return liste->currentItem()->text();
}

} // namespace

int choisirArticle(ServicesMetier& dm, int typePrest, QWidget* parent)
{
    const auto nom = choisirNom(dm, typePrest, parent);
    if (!nom) return -1;
    // Accommodation names are also looked up in Prestation, and the lookup's result is returned as
    // it stands.
    return dm.acces().ChercherIdentifiant(*nom, QStringLiteral("Prestation"));
}

std::optional<ChoixRepas> choisirRepas(ServicesMetier& dm, QWidget* parent)
{
    bool tousLesJours = false;
    const auto nom = choisirNom(dm, TypePrestation::Repas, parent, &tousLesJours);
    if (!nom) return std::nullopt;
    const int id = dm.acces().ChercherIdentifiant(*nom, QStringLiteral("Prestation"));
    // A name that no longer resolves counts as cancelled.
    if (id < 0) return std::nullopt;
    return ChoixRepas{id, tousLesJours};
}

QString texteDetail(const TMontantsTVA& m)
{
    // The HT, TVA and TTC lines each show parts 1 and 2 joined by " + ", and a last line shows the
    // total.
    return u"Détail du prix TTC"_qs + u"\n"_qs + u"HT : "_qs + texteMontant(m.HT1) + u" + "_qs + texteMontant(m.HT2)
        + u"\n"_qs + u"TVA : "_qs + texteMontant(m.TVA1) + u" + "_qs + texteMontant(m.TVA2) + u"\n"_qs + u"TTC : "_qs
        + texteMontant(m.TTC1) + u" + "_qs + texteMontant(m.TTC2) + u"\n"_qs + u"Total : "_qs + texteMontant(m.Total);
}

QString texteDetail(const QSqlRecord& ligne)
{
    // Amounts are read by column name; a missing or non-numeric column reads as 0.
    const auto v = [&ligne](const char* colonne) { return ligne.value(QString::fromLatin1(colonne)).toDouble(); };
    // The line's PrixUnit is shown as the total.
    return texteDetail(TMontantsTVA{v("HT1"), v("HT2"), v("TVA1"), v("TVA2"), v("TTC1"), v("TTC2"), v("PrixUnit")});
}

} // namespace velorin::choixParDefaut
