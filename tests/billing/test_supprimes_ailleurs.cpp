// What another workstation deleted or converted stays so: a save from a screen opened before
// does not bring it back under a new number, and no money is attached to it any more.

#include "FacturationTest.h"

#include "billing/BonsCadeau.h"
#include "billing/Recettes.h"
#include "reservations/Contacts.h"
#include "reservations/Reservations.h"

#include <functional>
#include <optional>

using namespace velorin;
using namespace velorin::test;

namespace {

// Another workstation: its own connection to the same data folder.
struct AutrePoste {
    // Builds a second data module on the fixture's folder, as another workstation would. commun is
    // declared before velorin, so it is constructed first and velorin can take it.
    explicit AutrePoste(EnvironnementTest& env)
        : commun{env.services(), env.programme()}
    {
        commun.setDossierDonnees(env.donnees());
        velorin.options().ChargerOptions();
    }
    DMCommun commun;
    DMVelorin velorin{commun};
};

class SupprimesAilleurs : public FacturationTest {
protected:
    // The clock is set to 1 March 2026, the date of every payment below. That is before the July
    // stays and the voucher's end-of-year validity. Messages from setup are cleared so that tests
    // can compare the whole recorded text.
    SupprimesAilleurs()
    {
        env.horloge.reglerJour(QDate(2026, 3, 1));
        velorin.creerModesPaiement();
        bleue = chambre("Chambre bleue", 80);
        donateur = hote("Durand", "Anne");
        benef = hote("Leroy", "Marc");
        env.dialogues.vider();
    }

    // A stay of the beneficiary, saved by the data module, at 80 a night.
    int sejourEnregistre()
    {
        // EnregistrerReservation fills Identifiant, which is returned; 145.45 + 14.55 make the 160
        // total.
        TReservation r;
        r.IdContact = benef;
        r.DateDeb = QDate(2026, 7, 1);
        r.DateFin = QDate(2026, 7, 2);
        r.Etat = EtatReservation::Reserve;
        r.NbPers = 2;
        r.hebergements.append({bleue, -1, {72.73, 0, 7.27, 0, 80, 0, 0}, 80});
        r.montants = {145.45, 0, 14.55, 0, 160, 0, 160};
        EXPECT_TRUE(velorin.reservations().EnregistrerReservation(r)) << messages().toStdString();
        return r.Identifiant;
    }
    // A voucher of two nights in the blue room, for benef from Anne Durand.
    int bonEnregistre()
    {
        // CalculerPrixBonC prices the voucher from its line before it is saved; the voucher's
        // identifier comes from the save.
        TBonCadeau bon;
        bon.IdDonateur = donateur;
        bon.IdBenef = benef;
        bon.NbJours = 2;
        bon.NbPers = 2;
        bon.DateValid = QDate(2026, 12, 31);
        TLigneBonCadeau l;
        l.IdPrest = bleue;
        bon.lignes.append(l);
        velorin.bonsCadeau().CalculerPrixBonC(bon);
        EXPECT_TRUE(velorin.bonsCadeau().EnregistrerBonCadeau(bon)) << messages().toStdString();
        return bon.Identifiant;
    }
    // An income entry typed for idRef, saved through the ledger.
    bool payer(Recettes& recettes, int idRef, double montant)
    {
        TEcriture e = recettes.CreerEcriture(TypeEcriture::Recette);
        e.IdRef = idRef;
        e.DateEcr = QDate(2026, 3, 1);
        e.Montant = montant;
        e.ModePaie = 1;
        return recettes.EnregistrerEcriture(e);
    }
    // All recorded dialogue texts, one per line, for comparison with an exact message.
    QString messages() const { return env.dialogues.textes().join("\n"); }

    int bleue = 0;
    int donateur = 0;
    int benef = 0;
};

} // namespace

// Three kinds of record go through the same steps. Each is created, then paid for if it is a stay
// or a voucher, then deleted by the other workstation. This workstation's stale copy is then
// saved: the save must be refused with the given message and must recreate nothing.
TEST_F(SupprimesAilleurs, UnEnregistrementSurCeQuUnAutrePosteASupprimeEstRefuse)
{
    struct Cas {
        const char* nom;
        QString table;
        std::function<int()> creer;
        // Reads the record as the screen does, lets the other workstation delete it, then saves
        // the screen's copy with a change.
        std::function<bool(int, DMVelorin& autre)> enregistrerApresSuppression;
        QString message;
    };
    const QList<Cas> cas{
        {"stay", "Reservation", [&] { return sejourEnregistre(); },
            [&](int id, DMVelorin& autre) {
                TReservation lue = velorin.reservations().ChargerReservation(id);
                EXPECT_TRUE(autre.reservations().SupprimerReservation(id));
                lue.NbPers = 3;
                return velorin.reservations().EnregistrerReservation(lue);
            },
            "Erreur lors de l'enregistrement d'une réservation : la réservation a été supprimée sur un autre poste "
            "depuis son ouverture. Vos changements ne sont pas enregistrés : pour la garder, saisissez-la à nouveau "
            "comme une nouvelle réservation."},
        {"voucher", "BonsCadeau", [&] { return bonEnregistre(); },
            [&](int id, DMVelorin& autre) {
                TBonCadeau lu = velorin.bonsCadeau().LireBonCadeau(id);
                EXPECT_TRUE(autre.bonsCadeau().SupprimerBonCadeau(id));
                lu.NbPers = 3;
                return velorin.bonsCadeau().EnregistrerBonCadeau(lu);
            },
            "Erreur lors de l'enregistrement d'un bon cadeau : le bon cadeau a été supprimé sur un autre poste "
            "depuis son ouverture. Vos changements ne sont pas enregistrés : pour le garder, fermez-le et "
            "saisissez-le à nouveau."},
        {"contact", "Contact", [&] { return hote("Martin", "Paul"); },
            [&](int id, DMVelorin& autre) {
                TContact lu = velorin.contacts().ModifierContact(TypeContact::Hote, id);
                EXPECT_TRUE(autre.contacts().SupprimerContact(id));
                lu.Ville = "Lyon";
                return velorin.contacts().EnregistrerContact(lu);
            },
            "Erreur lors de la mise à jour d'un contact : le contact a été supprimé sur un autre poste depuis son "
            "ouverture. Vos changements ne sont pas enregistrés : pour le garder, annulez puis saisissez-le à "
            "nouveau."},
    };
    // A single other workstation serves all three cases.
    AutrePoste b(env);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const int id = c.creer();
        ASSERT_GT(id, 0);
        // Paid before it was deleted: the deletion took the stay's receipts, the voucher's stay.
        if (c.table != "Contact") {
            // The stay is paid with its own identifier and the voucher with its negated
            // identifier; a contact takes no payment.
            ASSERT_TRUE(payer(velorin.recettes(), c.table == "Reservation" ? id : -id, 50));
        }
        // The identifiers expected after the save: the current ones, without the deleted record.
        const QStringList avant = [&] {
            QStringList t;
            for (const QVariantList& l : lignes(u"SELECT Identifiant FROM %1 ORDER BY Identifiant"_qs.arg(c.table)))
                if (l.first().toInt() != id) t << l.first().toString();
            return t;
        }();
        env.dialogues.vider();

        EXPECT_FALSE(c.enregistrerApresSuppression(id, b.velorin));
        EXPECT_EQ(messages(), c.message);
        QStringList apres;
        for (const QVariantList& l : lignes(u"SELECT Identifiant FROM %1 ORDER BY Identifiant"_qs.arg(c.table)))
            apres << l.first().toString();
        EXPECT_EQ(apres, avant) << "not brought back, under its number or a new one";
        // For a stay, neither planning rows nor receipts remain under its identifier.
        if (c.table == "Reservation") {
            EXPECT_EQ(valeur("SELECT COUNT(*) FROM Planning WHERE IdReservation = ?", {id}), 0);
            EXPECT_EQ(valeur("SELECT COUNT(*) FROM DepRec WHERE IdRef = ?", {id}), 0) << "its receipts went with it";
        }
    }
}

// Three targets are gone from this workstation's view: a deleted stay, a deleted voucher, and a
// voucher converted into a stay. A new receipt for any of them, or an existing receipt moved onto
// them, must be refused and leave DepRec unchanged.
TEST_F(SupprimesAilleurs, UneRecettePourCeQuiNePeutPlusLaRecevoirEstRefusee)
{
    const int sejour = sejourEnregistre();
    const int supprime = bonEnregistre();
    const int transforme = bonEnregistre();
    // A price above 100 keeps the 70 paid now and the 30 paid later within the voucher's price.
    const double prixBon = velorin.bonsCadeau().LireBonCadeau(transforme).montants.Total;
    ASSERT_GT(prixBon, 100);
    ASSERT_TRUE(payer(velorin.recettes(), -transforme, 70));

    // The ledger screens of this workstation picked them; the other one then acts.
    AutrePoste b(env);
    ASSERT_TRUE(b.velorin.reservations().SupprimerReservation(sejour));
    ASSERT_TRUE(b.velorin.bonsCadeau().SupprimerBonCadeau(supprime));
    // The conversion returns the identifier of the new stay, dated 1 September.
    const int converti = b.velorin.bonsCadeau().BonVersReservation(transforme, QDate(2026, 9, 1));
    ASSERT_GT(converti, 0) << messages().toStdString();
    env.dialogues.vider();

    struct Cas {
        const char* nom;
        int idRef;
        QString message;
    };
    const QList<Cas> cas{
        {"deleted stay", sejour,
            "La recette n'est pas enregistrée : la réservation qu'elle concerne a été supprimée sur un autre poste. "
            "Choisissez une autre réservation ou abandonnez la saisie."},
        {"deleted voucher", -supprime,
            "La recette n'est pas enregistrée : le bon cadeau qu'elle concerne a été supprimé sur un autre poste. "
            "Choisissez un autre bon cadeau ou abandonnez la saisie."},
        {"converted voucher", -transforme,
            u"La recette n'est pas enregistrée : le bon cadeau qu'elle concerne a été transformé en réservation n° "
            u"%1. Enregistrez le paiement sur cette réservation."_qs.arg(converti)},
    };
    // Snapshot of the whole ledger, compared after every refused attempt.
    const QList<QVariantList> grandLivre = lignes("SELECT * FROM DepRec ORDER BY Identifiant");
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        env.dialogues.vider();
        EXPECT_FALSE(payer(velorin.recettes(), c.idRef, 100));
        EXPECT_EQ(messages(), c.message);
        EXPECT_EQ(lignes("SELECT * FROM DepRec ORDER BY Identifiant"), grandLivre);

        // An entry already stored is not moved onto it either.
        const int existante = valeur("SELECT Identifiant FROM DepRec WHERE IdRef = ?", {converti}).toInt();
        // The voucher's 70 now refers to the converted stay. That entry is loaded and pointed at
        // each target in turn.
        std::optional<TEcriture> e = velorin.recettes().ModifierEcriture(existante);
        ASSERT_TRUE(e);
        e->IdRef = c.idRef;
        env.dialogues.vider();
        EXPECT_FALSE(velorin.recettes().EnregistrerEcriture(*e));
        EXPECT_EQ(messages(), c.message);
        EXPECT_EQ(lignes("SELECT * FROM DepRec ORDER BY Identifiant"), grandLivre);
    }

    // The stay made from the voucher keeps what the donor paid, and takes the next payment.
    EXPECT_DOUBLE_EQ(valeur("SELECT DejaPaye FROM Reservation WHERE Identifiant = ?", {converti}).toDouble(), 70);
    // DejaPaye at 70 shows that the voucher's payment came over with the conversion. Adding 30
    // gives 100, and no entry refers to anything else.
    env.dialogues.vider();
    EXPECT_TRUE(payer(velorin.recettes(), converti, 30)) << messages().toStdString();
    EXPECT_DOUBLE_EQ(valeur("SELECT DejaPaye FROM Reservation WHERE Identifiant = ?", {converti}).toDouble(), 100);
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM DepRec WHERE IdRef <> ?", {converti}), 0);
}
