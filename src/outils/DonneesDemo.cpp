/*
 * Fills an open, empty data folder with a demonstration guest house. GenerateurDemo::generer
 * checks the parameters, creates and checks the tables, then runs one Generation. Generation
 * writes the options, the host and suppliers, the catalogue, the season tariffs, the holidays and
 * the commission types. It then plans closures and stays in memory on a per-accommodation
 * occupancy grid, numbers them by entry date, and writes reservations, nights, services, meals,
 * payments, invoices, expenses, daily remarks and gift vouchers inside one transaction. Every
 * random choice is drawn in sequence from alea_, which is seeded from parametres.graine, so the
 * order of the steps and of the draws inside them shapes the result.
 */
#include "outils/DonneesDemo.h"

#include "base/Erreur.h"
#include "base/Progression.h"
#include "billing/BonsCadeau.h"
#include "catalogue/CalculsSejour.h"
#include "catalogue/Tarification.h"
#include "composition/DMVelorin.h"
#include "outils/ElementsDemo.h"
#include "outils/TextesDemo.h"
#include "planning/TypesPlanning.h"
#include "store/BaseDonnees.h"
#include "store/DMCommun.h"
#include "store/Dialecte.h"
#include "store/Options.h"
#include "store/RequetePreparee.h"
#include "store/VerificationTables.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace velorin {

using dialecte::valeurBooleen;
using dialecte::valeurDate;

namespace {

using namespace demo;

// Holds everything planned so far between the steps of executer: accommodations, articles, tariff
// types and prices, guests, stays and the occupancy grid. Later steps read what earlier ones
// stored, so it is built and run once, as generer does.
class Generation {
public:
    // Keeps references to velorin and to parametres, so both must outlive the object. generer uses
    // it as a temporary and calls executer on it at once.
    Generation(DMVelorin& velorin, const ParametresDemo& parametres, Progression* progression)
        : velorin_(velorin)
        , base_(velorin.commun().base())
        , p_(parametres)
        , alea_(parametres.graine)
        , progression_(progression)
    {
    }

    // The order of the calls carries dependencies. ecrireTarifs needs hebergements_ from
    // ecrireCatalogue. sejours needs the grid that fermetures sizes. numeroter must set the ids
    // before ecrireSejours writes them. ecrireSejours creates ecriture_, which recette,
    // ecrireFactures' receipts, ecrireDepenses and ecrireBonsCadeau rely on.
    BilanDemo executer()
    {
        // Each etape call moves the progress bar forward by one position. The bar was set to a
        // maximum of 6 in generer.
        etape(u"Catalogue et tarifs"_qs);
        // The whole house is written in one transaction: its pages stay in memory until the
        // end instead of being written and synced to the disk many times over on the way.
        const CachePendant cache(base_);
        // valider is reached only when every step before it has returned without throwing.
        Transaction transaction(base_);
        ecrireOptions();
        ecrireHote();
        ecrireCatalogue();
        ecrireTarifs();
        ecrireJoursFeries();
        ecrireTypesCommission();
        etape(u"Réservations"_qs);
        fermetures();
        sejours();
        numeroter();
        etape(u"Écriture des réservations"_qs);
        ecrireSejours();
        ecrireFactures();
        etape(u"Dépenses et remarques"_qs);
        ecrireDepenses();
        ecrireRemarques();
        ecrireBonsCadeau();
        // The transaction is committed here, before the texts are written. The files written by
        // ecrireTextesDemo are therefore outside it.
        transaction.valider();
        // Runs after the commit and writes into the data folder rather than the database.
        ecrireTextesDemo(velorin_.commun().dossierDonnees());
        etape(u"Les données de démonstration sont prêtes."_qs);
        return bilan_;
    }

private:
    // With no progress object, as when generer receives a null pointer, the label and position are
    // left alone.
    void etape(const QString& libelle)
    {
        if (!progression_) return;
        progression_->setLibelle(libelle);
        progression_->setPosition(progression_->position() + 1);
        progression_->traiterEvenements();
    }

    // ------------------------------------------------------------ reference data

    void ecrireOptions()
    {
        GestionOptions& gestion = velorin_.options();
        // Starts from the stored options, creating them if there are none, and then overwrites
        // only the fields set below.
        Options o = gestion.creerSiAbsent();
        o.OuvrirPlanning = true;
        o.AffRepas = true;
        o.AffCA = true;
        o.ModeCalcCA = 0;
        o.MilieuSej = 5;
        o.AvecAcompte = true;
        o.PourcentAcompte = pourcentAcompte;
        o.ArrondiAcompte = 0;
        // New reservations entered in the application start in the Option state. The generated
        // stays set their own Etat values.
        o.ModeReserv = EtatReservation::Option;
        o.HeureArr = QTime(17, 0);
        o.HeureDep = QTime(11, 0);
        o.LangueDef = u"FR"_qs;
        o.PrixTaxeSej = 0.88;
        o.Taux1 = taux1;
        o.Taux2 = taux2;
        // This format must match the one ecrireFactures passes to DevelopperFormat, or invoices
        // numbered there would not follow the option.
        o.FormatNumFac = u"FA<#AAAA#>-<#N#>"_qs;
        o.CondPaiement = u"Paiement à réception de la facture"_qs;
        // A failed save stops the whole generation before anything else is written.
        if (!gestion.enregistrer(o)) throw Erreur(u"Les options n'ont pas pu être enregistrées."_qs);
        gestion.ChargerOptions();
        // The commune that collects the tourist tax, at the options' tariff.
        base_.executer(QStringLiteral("INSERT INTO ParamTaxeSejour (Identifiant, Commune, Categorie, PeriodeMois) "
                                      "VALUES (1, ?, ?, 3)"),
            {u"Nyons"_qs, u"Chambres d'hôtes"_qs});
    }

    // Writes four fixed contacts with ids 1 to 4, counted in dernierContact_: the host (type 0),
    // the organisation (type 3) and two suppliers (type 4). Guest contacts therefore start at id
    // 5.
    void ecrireHote()
    {
        // One prepared insert serves all four rows. Fields that do not apply to the organisation
        // and the suppliers are passed as null QVariant values.
        RequetePreparee contact(base_,
            u"INSERT INTO Contact (Identifiant, TypeContact, Civilite, Nom, Prenom, Societe, "
            "Adr1, CodPost, Ville, Pays, Tel, Mail, Site, Langue, Siret, APE, RCS, NumTVA) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs);
        // Registration numbers of the right shape (keys included), made up for the example.
        contact.executer({++dernierContact_, 0, u"Mme"_qs, u"Arnaud"_qs, u"Claire"_qs, u"Le Mas des Glycines"_qs,
            u"Chemin des Glycines"_qs, u"26110"_qs, u"Nyons"_qs, u"France"_qs, u"01 99 00 12 34"_qs,
            u"contact@example.org"_qs, u"www.example.org"_qs, u"FR"_qs, u"123 456 782 00010"_qs, u"5520Z"_qs,
            u"RCS Romans 123 456 782"_qs, u"FR11123456782"_qs});
        // The legal form is set by a separate update, because the prepared insert has no
        // FormeJuridique column.
        base_.executer(u"UPDATE Contact SET FormeJuridique = ? WHERE Identifiant = ?"_qs,
            {u"Entrepreneur individuel (EI)"_qs, dernierContact_});
        // An organisation that sends guests and two suppliers of the ledger.
        contact.executer(
            {++dernierContact_, 3, QVariant(), QVariant(), QVariant(), u"Office de tourisme des Baronnies"_qs,
                u"Place de la Libération"_qs, u"26110"_qs, u"Nyons"_qs, u"France"_qs, u"01 99 00 26 10"_qs,
                u"info@example.net"_qs, QVariant(), u"FR"_qs, QVariant(), QVariant(), QVariant(), QVariant()});
        // The supplier ids are kept in order. ecrireDepenses uses the first for the laundry and
        // the second for the grocery.
        fournisseurs_.append(++dernierContact_);
        contact.executer(
            {fournisseurs_.last(), 4, QVariant(), QVariant(), QVariant(), u"Blanchisserie des Baronnies"_qs,
                u"Zone artisanale"_qs, u"26110"_qs, u"Nyons"_qs, u"France"_qs, u"01 99 00 26 20"_qs,
                u"linge@example.net"_qs, QVariant(), u"FR"_qs, QVariant(), QVariant(), QVariant(), QVariant()});
        fournisseurs_.append(++dernierContact_);
        contact.executer({fournisseurs_.last(), 4, QVariant(), QVariant(), QVariant(), u"Épicerie du village"_qs,
            u"Grande rue"_qs, u"26110"_qs, u"Nyons"_qs, u"France"_qs, u"01 99 00 26 30"_qs, u"epicerie@example.net"_qs,
            QVariant(), u"FR"_qs, QVariant(), QVariant(), QVariant(), QVariant()});
        // Counts only the four fixed contacts. Guests are added in ecrireSejours.
        bilan_.contacts += 4;
    }

    // Accommodations and articles share one id counter. For example, with 12 accommodations the
    // accommodations take ids 1 to 12 and the ten articles take ids 13 to 22. Accommodations are
    // written with TypePrest 0, so ecrireBonsCadeau's MIN(Identifiant) finds the first one.
    void ecrireCatalogue()
    {
        RequetePreparee prestation(base_,
            u"INSERT INTO prestation (TypePrest, Identifiant, Nom, Description, TarifSimple, Prix, Capacite, "
            "PropNuits, PropPers, Offert, Couleur, AffCouleur, NumOrdre, HT1, HT2, Taux1, Taux2, TVA1, TVA2, "
            "TTC1, TTC2, SansTVA, DansPourcent, AjoutAuto) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs);
        const QList<int> couleursSuites{0x9B59B6, 0x2E86C1, 0x16A085, 0xD35400};
        // Local counter for prestation ids, shared by the accommodation loop and the article loop.
        int id = 0;
        const QList<demo::HebergementDemo> modeles = demo::hebergements(p_.nbHebergements);
        for (int i = 0; i < modeles.size(); ++i) {
            Hebergement h;
            h.id = ++id;
            h.modele = modeles.at(i);
            // Each accommodation gets its kind's base price shifted by a random amount. The season
            // tariffs are then derived from this price.
            h.prix = h.modele.genre.prix + alea_.entre(-4, 6);
            const bool enCouleur = h.modele.genre.prefixe == u"Suite"_qs || h.modele.genre.prefixe == u"Gîte"_qs;
            // Only single-price accommodations carry their VAT parts and price on the prestation
            // row. The others are written with a zero price and empty parts, and are priced
            // through Tarifs instead.
            const Parts parts = h.modele.tarifUnique ? depuisTTC(h.prix, 0) : Parts();
            QVariantList valeurs{0, h.id, h.modele.nom,
                u"%1 pour %2 personnes."_qs.arg(h.modele.nom).arg(h.modele.genre.capacite),
                valeurBooleen(h.modele.tarifUnique), h.modele.tarifUnique ? QVariant(h.prix) : QVariant(0.0),
                h.modele.genre.capacite, valeurBooleen(false), valeurBooleen(false), valeurBooleen(false),
                enCouleur ? QVariant(couleursSuites.at(i % couleursSuites.size())) : QVariant(),
                valeurBooleen(enCouleur), i + 1};
            // valeursParts supplies the eight columns HT1 to TTC2. The thirteen values above,
            // these eight and the three flags below make up the 24 placeholders.
            valeurs << valeursParts(parts, taux1, taux2);
            // The flags fill SansTVA, DansPourcent and AjoutAuto. DansPourcent is false only for
            // the caravan, which stays outside the occupancy rate.
            valeurs << valeurBooleen(false) << valeurBooleen(!h.modele.roulotte) << valeurBooleen(false);
            prestation.executer(valeurs);
            hebergements_.push_back(h);
        }
        bilan_.hebergements = static_cast<int>(hebergements_.size());

        // One service or meal: its price at each of the two VAT rates, how it scales with nights
        // and persons, and its display colour.
        struct Modele {
            int type;
            const char16_t* nom;
            double ttc1;
            double ttc2;
            bool propNuits;
            bool propPers;
            bool offert;
            bool sansTVA;
            int couleur; // -1: not shown in colour
        };
        const Modele modelesArticles[] = {
            {1, u"Petit déjeuner", 9.5, 0, true, true, false, false, -1},
            {1, u"Panier pique-nique", 14, 0, false, true, false, false, -1},
            {1, u"Location de vélo", 0, 15, true, false, false, false, 0x27AE60},
            {1, u"Animal de compagnie", 0, 7, true, false, false, false, 0xE67E22},
            {1, u"Lit bébé", 0, 10, false, false, true, false, 0xEC7FA9},
            {1, u"Ménage de fin de séjour", 0, 45, false, false, false, false, -1},
            {1, u"Taxe de séjour", 0.88, 0, true, true, false, true, -1},
            {2, u"Table d'hôtes", 24, 5, false, false, false, false, -1},
            {2, u"Repas enfant", 14, 0, false, false, false, false, -1},
            {2, u"Dîner gastronomique", 38, 10, false, false, false, false, -1},
        };
        // Indexed by the article's type (1 for services, 2 for meals), so NumOrdre restarts at 1
        // for each type. Slot 0 is not used by the table below.
        int ordre[3] = {0, 0, 0};
        for (const Modele& m : modelesArticles) {
            Article a;
            a.id = ++id;
            a.nom = QString::fromUtf16(m.nom);
            a.sansTVA = m.sansTVA;
            a.offert = m.offert;
            // A tax-free item, which here is only the tourist tax, keeps its whole price without
            // VAT, and its rates are written as 0 below. Other items are split from their two
            // tax-inclusive amounts.
            a.parts = m.sansTVA ? Parts{m.ttc1, 0, 0, 0, m.ttc1, 0} : depuisTTC(m.ttc1, m.ttc2);
            const double t1 = m.sansTVA ? 0 : taux1;
            const double t2 = m.sansTVA ? 0 : taux2;
            // Articles are written as single-price with no capacity. Their Prix is the
            // tax-inclusive total of both parts, for example 24 + 5 = 29 for the table d'hôtes.
            QVariantList valeurs{m.type, a.id, a.nom, QVariant(), valeurBooleen(true), a.parts.ttc(), QVariant(),
                valeurBooleen(m.propNuits), valeurBooleen(m.propPers), valeurBooleen(m.offert),
                m.couleur >= 0 ? QVariant(m.couleur) : QVariant(), valeurBooleen(m.couleur >= 0), ++ordre[m.type]};
            valeurs << valeursParts(a.parts, t1, t2);
            valeurs << valeurBooleen(m.sansTVA) << valeurBooleen(false) << valeurBooleen(false);
            prestation.executer(valeurs);
            articles_.append(a);
        }
    }

    // Linear search by exact name. The names used in ecrireSejours must match the table in
    // ecrireCatalogue character for character, or generation stops with an error.
    const Article& article(const QString& nom) const
    {
        for (const Article& a : articles_)
            if (a.nom == nom) return a;
        throw Erreur(u"Article de démonstration inconnu : "_qs + nom);
    }

    // Writes five tariff types per year and, for each one, one Tarifs row per accommodation that
    // is not single-priced. Only the applicable prices are kept in tarifs_, for prixSejour.
    void ecrireTarifs()
    {
        RequetePreparee type(base_,
            u"INSERT INTO TypeTarif (Identifiant, Nom, NbJours, Per_Deb, Per_Fin, AvecRepas, "
            "Lu, Ma, Me, Je, Ve, Sa, Di) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs);
        RequetePreparee tarif(base_,
            u"INSERT INTO Tarifs (Identifiant, IdPrest, IdTarif, Prix, Applicable, HT1, HT2, "
            "Taux1, Taux2, TVA1, TVA2, TTC1, TTC2) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs);
        int idTarif = 0;
        // Covers every calendar year touched by the period, including partial first and last
        // years.
        for (int annee = p_.debut().year(); annee <= p_.fin().year(); ++annee) {
            struct Saison {
                const char16_t* nom;
                int moisDebut, jourDebut, moisFin, jourFin;
                int nbJours;
                double facteur;
            };
            // The summer week is priced as seven summer nights less 10 %, a factor of 7.875. It
            // overlaps the summer season, and prixSejour prefers it when a stay is long enough.
            const Saison saisons[] = {
                {u"Hiver", 1, 1, 3, 31, 1, 0.85},
                {u"Printemps", 4, 1, 6, 30, 1, 1.0},
                {u"Été", 7, 1, 8, 31, 1, 1.25},
                {u"Automne", 9, 1, 12, 31, 1, 0.95},
                {u"Semaine d'été", 7, 1, 8, 31, 7, 1.25 * 7 * 0.9},
            };
            // Prices follow the years.
            const double inflation = std::pow(1.02, annee - p_.reference.year());
            for (const Saison& s : saisons) {
                TypeTarifDemo t;
                // Type ids run in creation order across years. With 3 years they go from 1 to 15.
                t.id = ++idTypeTarif_;
                t.nom = QString::fromUtf16(s.nom) + u" "_qs + QString::number(annee);
                t.debut = QDate(annee, s.moisDebut, s.jourDebut);
                t.fin = QDate(annee, s.moisFin, s.jourFin);
                t.nbJours = s.nbJours;
                t.facteur = s.facteur * inflation;
                t.semaine = s.nbJours == 7;
                // Nightly types accept arrival on any day. The week type accepts arrival on
                // Saturday only, because only its Sa column is true.
                const bool tous = !t.semaine;
                type.executer({t.id, t.nom, t.nbJours, valeurDate(t.debut), valeurDate(t.fin), valeurBooleen(false),
                    valeurBooleen(tous), valeurBooleen(tous), valeurBooleen(tous), valeurBooleen(tous),
                    valeurBooleen(tous), valeurBooleen(true), valeurBooleen(tous)});
                types_.push_back(t);
                for (const Hebergement& h : hebergements_) {
                    if (h.modele.tarifUnique) continue;
                    // Example: a base price of 80 in summer of the reference year gives round(80 ×
                    // 1.25) = 100. One year earlier it gives round(100 / 1.02) = 98. A summer week
                    // in the reference year gives round(80 × 7.875) = 630.
                    const double prix = std::round(h.prix * t.facteur);
                    const Parts parts = depuisTTC(prix, 0);
                    // The caravan is closed in winter.
                    const bool applicable = !(h.modele.roulotte && s.moisDebut == 1);
                    QVariantList valeurs{++idTarif, h.id, t.id, prix, valeurBooleen(applicable)};
                    valeurs << valeursParts(parts, taux1, taux2);
                    tarif.executer(valeurs);
                    // Winter rows of the caravan are still written, with Applicable false. They
                    // stay out of tarifs_, so prixSejour never selects them.
                    if (applicable) tarifs_[cleTarif(h.id, t.id)] = parts;
                }
            }
        }
        // Because idTypeTarif_ is only incremented here, it equals the number of types written.
        bilan_.typesTarifs = idTypeTarif_;
    }

    // Packs an accommodation id and a tariff type id into one hash key. Two pairs map to different
    // keys as long as the tariff type id stays below 1,000,000.
    static qint64 cleTarif(int idPrest, int idTarif) { return static_cast<qint64>(idPrest) * 1000000 + idTarif; }

    // Writes seven periods per year: three single days at 1, 39 and 50 days after paques(annee),
    // and four school holidays with fixed dates. Ids run on across the years.
    void ecrireJoursFeries()
    {
        RequetePreparee ferie(base_,
            u"INSERT INTO JoursFerie (Identifiant, DateDeb, DateFin, Libelle) "
            "VALUES (?, ?, ?, ?)"_qs);
        int id = 0;
        for (int annee = p_.debut().year(); annee <= p_.fin().year(); ++annee) {
            // The moving days are offsets from this date, so all three follow it from year to
            // year.
            const QDate p = paques(annee);
            const QList<std::tuple<QDate, QDate, QString>> periodes{
                {p.addDays(1), p.addDays(1), u"Lundi de Pâques"_qs},
                {p.addDays(39), p.addDays(39), u"Ascension"_qs},
                {p.addDays(50), p.addDays(50), u"Lundi de Pentecôte"_qs},
                {QDate(annee, 2, 8), QDate(annee, 2, 23), u"Vacances d'hiver"_qs},
                {QDate(annee, 4, 12), QDate(annee, 4, 27), u"Vacances de printemps"_qs},
                {QDate(annee, 10, 19), QDate(annee, 11, 3), u"Vacances de la Toussaint"_qs},
                // Across the end of the month and of the year.
                {QDate(annee, 12, 20), QDate(annee + 1, 1, 4), u"Vacances de Noël"_qs},
            };
            for (const auto& [debut, fin, libelle] : periodes)
                ferie.executer({++id, valeurDate(debut), valeurDate(fin), libelle});
        }
    }

    // ------------------------------------------------------------ stays

    int nbJours() const { return static_cast<int>(p_.debut().daysTo(p_.fin())) + 1; }
    // Day 0 is the first day of the period. Dates before it give negative indexes, which libre
    // rejects.
    int indexJour(const QDate& d) const { return static_cast<int>(p_.debut().daysTo(d)); }

    // Answers false for any range that leaves the period, so callers can occupy the range without
    // their own bounds check.
    bool libre(int chambre, int premier, int dernier) const
    {
        if (premier < 0 || dernier >= nbJours()) return false;
        for (int j = premier; j <= dernier; ++j)
            if (occupe_[static_cast<size_t>(chambre)][static_cast<size_t>(j)]) return false;
        return true;
    }
    // Does no bounds checking. Every caller first checks the same range with libre, or takes it
    // from a loop that stays inside the period.
    void occuper(int chambre, int premier, int dernier)
    {
        for (int j = premier; j <= dernier; ++j) occupe_[static_cast<size_t>(chambre)][static_cast<size_t>(j)] = true;
    }

    // Turns a closure into a stay of state 0 that covers only the listed accommodations still free
    // on every day of the range. If none is free, nothing is recorded. Accommodations already
    // busy, such as the caravan in its winter closure, are left out rather than splitting the
    // closure.
    void fermer(QDate debut, QDate fin, std::vector<int> chambres, const QString& motif)
    {
        // Clamps the closure to the period. A winter closure that starts in the previous November
        // therefore still blocks the first months.
        debut = std::max(debut, p_.debut());
        fin = std::min(fin, p_.fin());
        if (debut > fin) return;
        std::vector<int> libres;
        for (int c : chambres)
            if (libre(c, indexJour(debut), indexJour(fin))) libres.push_back(c);
        if (libres.empty()) return;
        for (int c : libres) occuper(c, indexJour(debut), indexJour(fin));
        Sejour s;
        s.debut = debut;
        s.fin = fin;
        s.chambres = libres;
        s.etat = 0;
        // The closure is dated as entered 60 days before it starts, or on the reference date if
        // that is earlier. numeroter then sorts it among the bookings.
        s.saisie = std::min(debut.addDays(-60), p_.reference);
        s.remarque = motif;
        sejours_.push_back(s);
    }

    // Must run before sejours. It sizes occupe_ and places the closures first, so random stays are
    // only drawn around them.
    void fermetures()
    {
        // One row per accommodation, indexed like hebergements_, with one column per day of the
        // period, all free at first.
        occupe_.assign(hebergements_.size(), std::vector<bool>(static_cast<size_t>(nbJours()), false));
        std::vector<int> toutes;
        for (size_t c = 0; c < hebergements_.size(); ++c) toutes.push_back(static_cast<int>(c));
        // Starts one year early, so the caravan's closure from November to March also covers the
        // beginning of the first year.
        for (int annee = p_.debut().year() - 1; annee <= p_.fin().year(); ++annee) {
            for (size_t c = 0; c < hebergements_.size(); ++c)
                if (hebergements_[c].modele.roulotte)
                    fermer(
                        QDate(annee, 11, 1), QDate(annee + 1, 3, 31), {static_cast<int>(c)}, u"Fermeture hivernale"_qs);
            // Runs after the caravan's closure. In January the caravan is already occupied, so the
            // annual closure takes only the other accommodations.
            fermer(QDate(annee, 1, 6), QDate(annee, 1, 20), toutes, u"Fermeture annuelle"_qs);
            // One random accommodation gets works in March or November, lasting 4 to 9 days
            // counted inclusively. If that accommodation is already closed then, fermer drops it.
            const int travaux = alea_.entre(0, static_cast<int>(hebergements_.size()) - 1);
            const QDate debut
                = alea_.chance(0.5) ? QDate(annee, 3, alea_.entre(2, 20)) : QDate(annee, 11, alea_.entre(5, 20));
            fermer(debut, debut.addDays(alea_.entre(3, 8)), {travaux}, u"Travaux"_qs);
        }
    }

    // Length of a stay arriving on that day.
    int nuitsDuSejour(const QDate& arrivee, const Hebergement& h)
    {
        // Summer arrivals take a week with probability 0.6 in a gîte and 0.3 elsewhere. Otherwise
        // a Friday arrival gives a weekend with probability 0.4.
        const bool ete = arrivee.month() == 7 || arrivee.month() == 8;
        if (ete && alea_.chance(h.modele.genre.prefixe == u"Gîte"_qs ? 0.6 : 0.3)) return 7;
        if (arrivee.dayOfWeek() == Qt::Friday && alea_.chance(0.4)) return 2;
        // One of twenty equally likely entries. This gives 1 night for 25 % of draws, 2 nights for
        // 30 %, 3 nights for 20 %, 4 and 5 nights for 10 % each, and 6 nights for 5 %.
        static constexpr int repartition[] = {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 5, 5, 6};
        return repartition[alea_.entre(0, 19)];
    }

    // Walks each accommodation's days from the start of the period. It alternates a random gap
    // with a stay until the end, skipping days already taken by closures or by a neighbour's
    // shared stay.
    void sejours()
    {
        const int total = nbJours();
        for (int c = 0; c < static_cast<int>(hebergements_.size()); ++c) {
            const Hebergement& h = hebergements_[static_cast<size_t>(c)];
            int jour = 0;
            while (jour < total) {
                const QDate date = p_.debut().addDays(jour);
                // The further in the future, the fewer bookings are already made.
                const qint64 avance = p_.reference.daysTo(date);
                // Example: a date 210 days after the reference keeps 1 − 210/420 = half its
                // season's occupancy. From 420 days on it keeps none. Past dates keep all of it.
                const double fondu = avance <= 0 ? 1.0 : std::max(0.0, 1.0 - static_cast<double>(avance) / 420.0);
                const double occupation = occupationSaison(date) * fondu;
                const int nuitsMoyennes = date.month() == 7 || date.month() == 8 ? 5 : 3;
                // With almost no demand the walk jumps a month without placing anything. This also
                // prevents the division by a zero occupation below.
                if (occupation < 0.01) {
                    jour += 30;
                    continue;
                }
                // The mean gap makes stays fill the wanted share of days. A stay of n nights
                // followed by a gap of n(1 − o)/o gives n / (n + n(1 − o)/o) = o. For o = 0.6 and
                // 3 nights, the mean gap is 2 days.
                const double ecartMoyen = nuitsMoyennes * (1 - occupation) / occupation;
                // Draws the gap from an exponential distribution with that mean, rounded down to
                // whole days.
                const double ecart = std::floor(-ecartMoyen * std::log(1 - alea_.reel()));
                // A long quiet spell: look again further on, the season may have changed.
                if (ecart > 45) {
                    jour += 45;
                    continue;
                }
                // If the gap reaches the end of the period, the accommodation is finished.
                jour += static_cast<int>(ecart);
                if (jour >= total) break;
                // A day inside a closure or a shared stay is stepped over one day at a time until
                // a free day is found.
                if (occupe_[static_cast<size_t>(c)][static_cast<size_t>(jour)]) {
                    ++jour;
                    continue;
                }
                const QDate arrivee = p_.debut().addDays(jour);
                int nuits = nuitsDuSejour(arrivee, h);
                int dernier = jour;
                // Shortens the stay at the next occupied day or at the end of the period. nuits is
                // then recomputed from what fits, with a minimum of one night.
                while (dernier + 1 < total && dernier + 1 < jour + nuits
                    && !occupe_[static_cast<size_t>(c)][static_cast<size_t>(dernier + 1)])
                    ++dernier;
                nuits = dernier - jour + 1;

                Sejour s;
                s.debut = arrivee;
                s.fin = arrivee.addDays(nuits - 1);
                s.chambres = {c};
                // Families and friends sometimes take the next accommodation too.
                if (c + 1 < static_cast<int>(hebergements_.size()) && alea_.chance(0.05)
                    && !hebergements_[static_cast<size_t>(c + 1)].modele.roulotte && libre(c + 1, jour, dernier))
                    s.chambres.push_back(c + 1);
                // Marks every accommodation of the stay, including a neighbour taken for the same
                // days. The neighbour's own walk then steps over those days.
                for (int k : s.chambres) occuper(k, jour, dernier);
                completerSejour(s);
                sejours_.push_back(s);
                jour = dernier + 1;
            }
        }
    }

    // Fills in persons, state, entry date, remark and guest. Each call draws from alea_ in a fixed
    // order, which the later steps depend on.
    void completerSejour(Sejour& s)
    {
        int capacite = 0;
        for (int c : s.chambres) capacite += hebergements_[static_cast<size_t>(c)].modele.genre.capacite;
        // 70 % of stays have two persons per accommodation, and the others a random count from 1
        // to the capacity. Both are capped by the total capacity, so a single room for one person
        // can never get two.
        s.nbPers = std::min(
            capacite, alea_.chance(0.7) ? 2 * static_cast<int>(s.chambres.size()) : alea_.entre(1, capacite));
        const QDate ref = p_.reference;
        // Past and current stays are in state 3. A future stay is in state 2 with probability 0.35
        // if it is more than 60 days ahead, or 0.15 otherwise, and in state 3 otherwise.
        if (s.debut > ref)
            s.etat = alea_.chance(ref.daysTo(s.debut) > 60 ? 0.35 : 0.15) ? 2 : 3;
        else
            s.etat = 3;
        const int avance = alea_.entre(3, 150);
        // Example: a stay 100 days after the reference with an advance of 30 would be entered 70
        // days after the reference. The second bound brings it back to 0 to 10 days before the
        // reference, so no booking is entered after the reference date.
        s.saisie = std::min(s.debut.addDays(-avance), ref.addDays(-alea_.entre(0, 10)));
        if (s.saisie > s.debut) s.saisie = s.debut;
        if (alea_.chance(0.1)) s.remarque = alea_.parmi(demo::remarquesDeReservation());
        // Some guests come back.
        if (!hotes_.isEmpty() && alea_.chance(0.22))
            s.hote = alea_.entre(0, static_cast<int>(hotes_.size()) - 1);
        else
            s.hote = nouvelHote();
    }

    int nouvelHote()
    {
        const QList<demo::PaysDemo>& tous = demo::pays();
        // Weighted draw of a country. Example with weights 70, 20, 10: a draw of 85 exceeds 70,
        // leaves 15, which is within 20, so the second country is chosen. If the weights added up
        // to less than the draw, the first country would remain.
        int tirage = alea_.entre(1, 100);
        const demo::PaysDemo* pays = &tous.first();
        for (const demo::PaysDemo& p : tous) {
            if (tirage <= p.poids) {
                pays = &p;
                break;
            }
            tirage -= p.poids;
        }
        const bool femme = alea_.chance(0.5);
        HoteAEcrire h;
        // Guest contact ids continue after the four fixed contacts. The stay keeps the index into
        // hotes_, not this id.
        h.hote.id = ++dernierContact_;
        h.hote.nom = alea_.parmi(pays->noms);
        h.hote.prenom = alea_.parmi(femme ? pays->prenomsFemmes : pays->prenomsHommes);
        h.civilite = alea_.chance(0.3) ? u"M. et Mme"_qs : (femme ? u"Mme"_qs : u"M."_qs);
        const demo::Ville& ville = alea_.parmi(pays->villes);
        h.adresse = QString::number(alea_.entre(1, 120)) + u" "_qs + alea_.parmi(pays->rues);
        h.ville = ville.nom;
        h.pays = pays->nom;
        // A post code that fits the five-character column goes into CodPost. Any other post code
        // is written as the second address line.
        if (pays->codePostalCourt)
            h.codePostal = ville.codePostal;
        else
            h.adresse2 = ville.codePostal;
        const auto chiffres = [&](int n) {
            QString t;
            for (int i = 0; i < n; ++i) t += QString::number(alea_.entre(0, 9));
            return t;
        };
        // An empty prefix marks France, which gets a ten-digit national number. Other countries
        // get their prefix and nine random digits.
        if (pays->indicatif.isEmpty())
            h.tel = (alea_.chance(0.5) ? u"06 39 98 "_qs : u"01 99 00 "_qs) + chiffres(2) + u" "_qs + chiffres(2);
        else
            h.tel = pays->indicatif + u" "_qs + chiffres(3) + u" "_qs + chiffres(3) + u" "_qs + chiffres(3);
        static const QStringList domaines{u"example.com"_qs, u"example.org"_qs, u"example.net"_qs};
        h.mail = demo::pourAdresse(h.hote.prenom) + u"."_qs + demo::pourAdresse(h.hote.nom) + u"@"_qs
            + alea_.parmi(domaines);
        h.origine = alea_.parmi(demo::origines());
        hotes_.append(h);
        // Returns the guest's index in hotes_, which is what Sejour::hote stores and ecrireSejours
        // resolves with hotes_.at.
        return static_cast<int>(hotes_.size()) - 1;
    }

    // Identifiers in the order the reservations were entered.
    void numeroter()
    {
        // Stable ordering by entry date, then by arrival. Closures are included, so closures and
        // bookings share one id sequence.
        std::stable_sort(sejours_.begin(), sejours_.end(), [](const Sejour& a, const Sejour& b) {
            return a.saisie != b.saisie ? a.saisie < b.saisie : a.debut < b.debut;
        });
        int id = 0;
        // Ids start at 1. commission and ecrireFactures read these ids, so they must be set before
        // ecrireSejours.
        for (Sejour& s : sejours_) s.id = ++id;
    }

    // ------------------------------------------------------------ writing the stays

    // The price of a stay of one accommodation, as the stay pricing computes it, and the
    // tariff type used: the season of the arrival, or the summer week for 7 nights and more.
    std::pair<int, Parts> prixSejour(const Hebergement& h, const QDate& debut, int nuits) const
    {
        // A single-price accommodation has no tariff type, so −1 is written as IdTarif. Its
        // nightly price is scaled by the number of nights.
        if (h.modele.tarifUnique) return {-1, arrondiSejour(depuisTTC(h.prix, 0), 1, nuits)};
        const TypeTarifDemo* choisi = nullptr;
        for (const TypeTarifDemo& t : types_) {
            // Keeps types whose period contains the arrival date and whose length fits the stay,
            // and which have an applicable price for this accommodation. The arrival date alone
            // decides the season for the whole stay.
            if (t.debut > debut || t.fin < debut || t.nbJours > nuits) continue;
            if (!tarifs_.contains(cleTarif(h.id, t.id))) continue;
            // The first match, which is the season, is kept unless a week type also matches.
            // Example: 8 nights from 3 July first picks the summer season, then the summer week,
            // which replaces it because 7 ≤ 8.
            if (!choisi || t.semaine) choisi = &t;
        }
        if (!choisi) throw Erreur(u"Aucun type de tarif pour le séjour du "_qs + debut.toString(Qt::ISODate));
        return {choisi->id, arrondiSejour(tarifs_.value(cleTarif(h.id, choisi->id)), choisi->nbJours, nuits)};
    }

    // Converts the tariff, which is priced for nbJours nights, to the stay's nights through
    // calculs::prixProrata. Rounding is left to that function, so the result follows the
    // application's own stay pricing.
    static Parts arrondiSejour(const Parts& tarif, int nbJours, int nuits)
    {
        return parts(calculs::prixProrata(montants(tarif, tarif.ttc()), nbJours, nuits, false));
    }

    // Writes the guests gathered by sejours, then each stay: its reservation, one Planning row per
    // accommodation and night, its services and meals, its payments and its commission.
    void ecrireSejours()
    {
        RequetePreparee contact(base_,
            u"INSERT INTO Contact (Identifiant, TypeContact, Civilite, Nom, Prenom, Adr1, "
            "Adr2, CodPost, Ville, Pays, Tel, Mail, Langue, Origine) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs);
        // Every guest collected in hotes_ is written, including guests whose only stays are
        // returning ones. Empty second address lines and empty post codes become nulls.
        for (const HoteAEcrire& h : hotes_)
            contact.executer({h.hote.id, 2, h.civilite, h.hote.nom, h.hote.prenom, h.adresse,
                h.adresse2.isEmpty() ? QVariant() : QVariant(h.adresse2),
                h.codePostal.isEmpty() ? QVariant() : QVariant(h.codePostal), h.ville, h.pays, h.tel, h.mail, u"FR"_qs,
                h.origine});
        bilan_.contacts += static_cast<int>(hotes_.size());

        RequetePreparee reservation(base_,
            u"INSERT INTO Reservation (Identifiant, IdContact, DateDeb, DateFin, PrixTotal, NbPers, Acompte, "
            "DejaPaye, DateEnvContrat, DateRecContrat, DateSaisie, AvecAcompte, NumFac, IdBonSource, HT1, HT2, "
            "Taux1, Taux2, TVA1, TVA2, TTC1, TTC2, TypeRemise, ValRemise, IdReg, Etat, IdFact, Remarque, "
            "HeureArr, HeureDep, IdCom, MontantCom) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs);
        RequetePreparee planning(base_,
            u"INSERT INTO Planning (Jour, IdReservation, IdPrest, IdTarif, Etat, PrixUnit, "
            "HT1, HT2, Taux1, Taux2, TVA1, TVA2, TTC1, TTC2) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs);
        RequetePreparee service(base_,
            u"INSERT INTO PrestCompl (Identifiant, IdReservation, IdPrest, Nom, TypePrest, "
            "PrixUnit, Qte, PrixTot, Offert, HT1, HT2, Taux1, Taux2, TVA1, TVA2, TTC1, TTC2, "
            "DateDeb, DateFin) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?)"_qs);
        RequetePreparee repas(base_,
            u"INSERT INTO Repas (Identifiant, IdReservation, Jour, IdPrest, Nombre, PrixUnit, "
            "PrixTot, HT1, HT2, Taux1, Taux2, TVA1, TVA2, TTC1, TTC2) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs);
        // Created here and kept as a member. recette and ecrireDepenses both write through it, so
        // they can only run after this method.
        ecriture_ = std::make_unique<RequetePreparee>(base_,
            u"INSERT INTO DepRec (TypeEcr, Identifiant, DateEcr, Montant, Libelle, ModePaie, IdRef, Nature, "
            "TypePaiement) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs);
        const QVariant heureArr = dialecte::valeurHeure(QTime(17, 0));
        const QVariant heureDep = dialecte::valeurHeure(QTime(11, 0));

        for (const Sejour& s : sejours_) {
            const int nuits = static_cast<int>(s.debut.daysTo(s.fin)) + 1;
            // A closure gets a reservation without a guest (contact −1), with zero amounts and no
            // commission. Its nights use tariff −1 and state 0.
            if (s.etat == 0) {
                QVariantList valeurs{s.id, -1, valeurDate(s.debut), valeurDate(s.fin), 0.0, 0, 0.0, 0.0, QVariant(),
                    QVariant(), valeurDate(s.saisie), valeurBooleen(false), QVariant(), 0};
                valeurs << valeursParts(Parts(), 0, 0);
                valeurs << 0 << 0.0 << 0 << 0 << 0 << s.remarque << heureArr << heureDep << -1 << 0.0;
                reservation.executer(valeurs);
                // Closures still fill Planning, one row per night for each closed accommodation.
                // This makes them show on the planning like bookings.
                for (int c : s.chambres)
                    for (int n = 0; n < nuits; ++n) {
                        QVariantList nuit{
                            valeurDate(s.debut.addDays(n)), s.id, hebergements_[static_cast<size_t>(c)].id, -1, 0, 0.0};
                        nuit << valeursParts(Parts(), taux1, taux2);
                        planning.executer(nuit);
                        ++bilan_.nuits;
                    }
                ++bilan_.reservations;
                continue;
            }

            // Accommodations: the stay's price spread evenly over its nights.
            Parts total;
            double montant = 0;
            for (int c : s.chambres) {
                const Hebergement& h = hebergements_[static_cast<size_t>(c)];
                // A stay over two accommodations prices each one separately and adds both to the
                // total.
                const auto [idTarif, prix] = prixSejour(h, s.debut, nuits);
                total += prix;
                montant += prix.ttc();
                // Each night gets an equal share. Example: 255 over 3 nights is 85 per night, in
                // PrixUnit as well as in the parts.
                const Parts parNuit = prix.fois(1.0 / nuits);
                for (int n = 0; n < nuits; ++n) {
                    QVariantList nuit{valeurDate(s.debut.addDays(n)), s.id, h.id, idTarif, s.etat, prix.ttc() / nuits};
                    nuit << valeursParts(parNuit, taux1, taux2);
                    planning.executer(nuit);
                    ++bilan_.nuits;
                }
            }

            // Services and meals.
            QList<LigneService> services;
            // The stay counts as a gîte stay when its first accommodation is a gîte. Only then are
            // breakfast (for every person and night) and the final cleaning offered.
            const bool gite = hebergements_[static_cast<size_t>(s.chambres.front())].modele.genre.prefixe == u"Gîte"_qs;
            if (gite && alea_.chance(0.6)) services.append({&article(u"Petit déjeuner"_qs), nuits * s.nbPers});
            if (gite && alea_.chance(0.5)) services.append({&article(u"Ménage de fin de séjour"_qs), 1});
            if (alea_.chance(0.1)) services.append({&article(u"Location de vélo"_qs), nuits});
            if (alea_.chance(0.08)) services.append({&article(u"Animal de compagnie"_qs), nuits});
            if (alea_.chance(0.04)) services.append({&article(u"Lit bébé"_qs), 1});
            if (alea_.chance(0.1)) services.append({&article(u"Panier pique-nique"_qs), s.nbPers});
            Parts sommeServices;
            for (const LigneService& l : services) {
                const Article& a = *l.article;
                const double t1 = a.sansTVA ? 0 : taux1;
                const double t2 = a.sansTVA ? 0 : taux2;
                // Services are written with TypePrest 1. PrixUnit is the article's tax-inclusive
                // price and PrixTot is that price times the quantity.
                QVariantList valeurs{++dernierService_, s.id, a.id, a.nom, 1, a.parts.ttc(), l.quantite,
                    l.quantite * a.parts.ttc(), valeurBooleen(a.offert)};
                valeurs << valeursParts(a.parts, t1, t2) << valeurDate(s.debut) << valeurDate(s.fin);
                service.executer(valeurs);
                ++bilan_.lignesPrestations;
                // Offered items, such as the baby bed, get a line but add nothing to the stay's
                // total.
                if (!a.offert) sommeServices += a.parts.fois(l.quantite);
            }
            QList<LigneRepas> lignesRepas;
            if (alea_.chance(0.3)) {
                for (int n = 0; n < nuits; ++n) {
                    if (!alea_.chance(0.55)) continue;
                    const QDate jour = s.debut.addDays(n);
                    // Children are only drawn when there are at least three persons, and at least
                    // two adults always remain. Example: 4 persons and 2 children give 2 table
                    // d'hôtes meals and 2 children's meals that night.
                    const int enfants = s.nbPers >= 3 ? alea_.entre(0, s.nbPers - 2) : 0;
                    lignesRepas.append({&article(u"Table d'hôtes"_qs), jour, s.nbPers - enfants});
                    if (enfants > 0) lignesRepas.append({&article(u"Repas enfant"_qs), jour, enfants});
                }
            }
            // The gastronomic dinner is served on the arrival day for the whole party.
            if (alea_.chance(0.04)) lignesRepas.append({&article(u"Dîner gastronomique"_qs), s.debut, s.nbPers});
            Parts sommeRepas;
            for (const LigneRepas& l : lignesRepas) {
                const Article& a = *l.article;
                QVariantList valeurs{
                    ++dernierRepas_, s.id, valeurDate(l.jour), a.id, l.nombre, a.parts.ttc(), l.nombre * a.parts.ttc()};
                valeurs << valeursParts(a.parts, taux1, taux2);
                repas.executer(valeurs);
                ++bilan_.lignesRepas;
                sommeRepas += a.parts.fois(l.nombre);
            }

            // The total of the stay, its discount and its VAT parts, as the editor computes them.
            total += sommeServices;
            // total collects the VAT parts of accommodations, services and meals. The amount
            // passed with it is the sum of the three parts, each rounded to the cent.
            total += sommeRepas;
            const bool remise = alea_.chance(0.06);
            // Builds the pre-discount amounts the same way the reservation editor does, so the
            // stored figures match a recalculation.
            const TMontantsTVA avant
                = montants(total, round2(montant + round2(sommeServices.ttc()) + round2(sommeRepas.ttc())));
            // About 6 % of stays get the loyalty percentage off. The others go through the same
            // call with 0, so both kinds of stay are rounded alike.
            const TMontantsTVA apres
                = calculs::appliquerRemise(avant, remise ? remiseFidelite : 0, velorin::remise::Pourcentage);
            const double prixTotal = apres.Total;
            // The discount is written as its own service line with TypePrest 4 and no article
            // (IdPrest −1). Its amount and VAT parts are negated.
            if (remise) {
                const TMontantsTVA d = calculs::repartirRemise(apres, avant);
                QVariantList valeurs{
                    ++dernierService_, s.id, -1, u"Remise 10 %"_qs, 4, -d.Total, 1, -d.Total, valeurBooleen(false)};
                valeurs << valeursParts(parts(d).fois(-1), taux1, taux2) << valeurDate(s.debut) << valeurDate(s.fin);
                service.executer(valeurs);
                ++bilan_.lignesPrestations;
            }
            // The deposit is rounded to the cent. The balance recorded below is round2(prixTotal −
            // acompte), so the two payments add up to prixTotal exactly.
            const double acompte = round2(pourcentAcompte * prixTotal / 100);

            // Contract sent the day after the entry, confirmed some days later; payments: the
            // deposit on confirmation, the balance on leaving.
            const QDate ref = p_.reference;
            // No contract date may follow the reference date. Half of the stays in state 2 have
            // not been sent a contract yet.
            QDate envoye = s.saisie.addDays(1);
            if (envoye > ref || (s.etat == 2 && alea_.chance(0.5))) envoye = QDate();
            QDate recu;
            // Only stays in state 3 can have a confirmed contract. The confirmation comes 2 to 10
            // days after entry, no later than arrival, and 10 % of future stays are still
            // unconfirmed.
            if (s.etat == 3) {
                recu = std::min(s.saisie.addDays(alea_.entre(2, 10)), s.debut);
                if (recu > ref || (s.debut > ref && alea_.chance(0.1))) recu = QDate();
            }
            const Hote& hote = hotes_.at(s.hote).hote;
            double dejaPaye = 0;
            if (recu.isValid()) dejaPaye += recette(s.id, recu, acompte, u"Acompte "_qs + hote.nom);
            // The balance is paid the day after departure, only for stays over before the
            // reference date whose deposit was received. About 3 % stay unpaid and are therefore
            // not invoiced by ecrireFactures.
            if (s.fin < ref && recu.isValid() && !alea_.chance(0.03))
                dejaPaye += recette(s.id, s.fin.addDays(1), round2(prixTotal - acompte), u"Solde "_qs + hote.nom);

            QVariantList valeurs{s.id, hote.id, valeurDate(s.debut), valeurDate(s.fin), prixTotal, s.nbPers, acompte,
                round2(dejaPaye), valeurDate(envoye), valeurDate(recu), valeurDate(s.saisie), valeurBooleen(true),
                QVariant(), 0};
            valeurs << valeursParts(parts(apres), taux1, taux2);
            // Computed from the guest's origin and the stay id without touching alea_. montant is
            // the accommodation amount before services, meals and discount.
            const auto [idCom, montantCom] = commission(s, hotes_.at(s.hote).origine, montant, prixTotal);
            valeurs << (remise ? 1 : 0) << (remise ? remiseFidelite : 0.0) << 0 << s.etat << 0
                    << (s.remarque.isEmpty() ? QVariant() : QVariant(s.remarque)) << heureArr << heureDep << idCom
                    << montantCom;
            reservation.executer(valeurs);
            ++bilan_.reservations;
        }
    }

    // Commission types of the intermediaries that send guests: (identifier, name, ModeCalc, ValeurCalc).
    struct TypeComDemo {
        // Identifier written to TypeCom and returned as IdCom. commission refers to each entry by
        // its position in typesCom_.
        int id;
        const char16_t* nom;
        int modeCalc;
        double valeurCalc;
    };
    // commission picks entries by index 0 to 3. The order here must stay the same as in that
    // selection.
    static constexpr TypeComDemo typesCom_[] = {
        {1, u"Office de tourisme", 2, 10},
        {2, u"Plateforme de réservation", 4, 15},
        {3, u"Guide", 3, 8},
        {4, u"Agence locale", 1, 2.5},
    };

    // Writes the four commission types with ids 1 to 4, as listed in typesCom_.
    void ecrireTypesCommission()
    {
        for (const TypeComDemo& t : typesCom_)
            base_.executer(u"INSERT INTO TypeCom (Identifiant, Nom, ModeCalc, ValeurCalc) VALUES (?, ?, ?, ?)"_qs,
                {t.id, QString::fromUtf16(t.nom), t.modeCalc, t.valeurCalc});
    }

    // The commission type of a stay and its amount, as the editor computes them: by the guest's
    // origin, without drawing on the random sequence, so that every other figure stays the same.
    static std::pair<int, double> commission(const Sejour& s, const QString& origine, double nuitees, double total)
    {
        // The origin strings must match the texts that origines() can return. The modulo on the
        // stay id gives commission to only some stays. Example: an Internet guest on reservation 9
        // uses the platform type, while one on reservation 10 gets none.
        const TypeComDemo* type = nullptr;
        if (origine == u"Office de tourisme"_qs)
            type = &typesCom_[0];
        else if (origine == u"Internet"_qs && s.id % 3 == 0)
            type = &typesCom_[1];
        else if (origine == u"Guide"_qs && s.id % 2 == 0)
            type = &typesCom_[2];
        else if (origine == u"Bouche à oreille"_qs && s.id % 7 == 0)
            type = &typesCom_[3];
        // Stays with no matching type are written with IdCom −1 and a zero amount.
        if (!type) return {-1, 0.0};
        const int nuits = static_cast<int>(s.debut.daysTo(s.fin)) + 1;
        // Worked cases. Mode 1 gives 2.5 per night, so 4 nights give 10. Mode 2 gives a fixed 10.
        // Mode 3 gives 8 % of the accommodation amount, so 300 gives 24. Any other mode gives a
        // percentage of the discounted total, so 15 % of 412.40 gives 61.86.
        switch (type->modeCalc) {
        case 1: return {type->id, round2(nuits * type->valeurCalc)};
        case 2: return {type->id, type->valeurCalc};
        case 3: return {type->id, round2(type->valeurCalc * nuitees / 100)};
        default: return {type->id, round2(total * type->valeurCalc / 100)};
        }
    }

    // Three gift vouchers of two nights in the first room, made as the voucher screen makes them
    // (the first tariff it offers that prices the nights, a meal each day, a service): one open,
    // one paid, one paid and already turned into a stay on the first free nights two months ahead.
    void ecrireBonsCadeau()
    {
        // Works from what is already in the database rather than the in-memory lists. It therefore
        // runs after ecrireSejours and ecrireFactures have written the guests, accommodations and
        // planning.
        BonsCadeau& bons = velorin_.bonsCadeau();
        QList<int> hotes;
        // The first six guest contacts, taken in id order, form three donor–beneficiary pairs: 0
        // and 1, 2 and 3, 4 and 5.
        QSqlQuery requete
            = base_.executer(u"SELECT Identifiant FROM Contact WHERE TypeContact = 2 ORDER BY Identifiant LIMIT 6"_qs);
        while (requete.next()) hotes.append(requete.value(0).toInt());
        // Releases the result set before the next statements run on the same connection.
        requete.finish();
        const QVariant chambre = base_.valeur(u"SELECT MIN(Identifiant) FROM prestation WHERE TypePrest = 0"_qs);
        const QVariant repas = base_.valeur(u"SELECT MIN(Identifiant) FROM prestation WHERE TypePrest = 2"_qs);
        const QVariant service = base_.valeur(u"SELECT MIN(Identifiant) FROM prestation WHERE TypePrest = 1"_qs);
        // With fewer than six guests or no accommodation, no voucher is made. The method then also
        // returns before recounting the totals at its end.
        if (hotes.size() < 6 || chambre.isNull()) return;
        for (int i = 0; i < 3; ++i) {
            TBonCadeau bon;
            // Voucher i takes guests 2i and 2i+1 as donor and beneficiary.
            bon.IdDonateur = hotes[2 * i];
            bon.IdBenef = hotes[2 * i + 1];
            bon.NbJours = 2;
            bon.NbPers = 2;
            bon.DateValid = p_.reference.addMonths(12);
            TLigneBonCadeau hebergement;
            hebergement.IdPrest = chambre.toInt();
            // Tries the tariffs in the order the voucher screen lists them and keeps the first
            // that gives a positive price for the two nights. If none does, generation stops
            // below.
            for (const QString& tarif : bons.TarifsBonC(hebergement.IdPrest, bon.DateValid, p_.reference)) {
                hebergement.IdTarif = velorin_.tarification().IdentifiantTarif(tarif);
                bons.PrixHebergementBonC(hebergement, bon.NbJours, p_.reference);
                if (hebergement.PrixTot > 0) break;
            }
            if (hebergement.PrixTot <= 0)
                throw Erreur(u"Aucun tarif de la première chambre ne donne de prix au bon cadeau de démonstration."_qs);
            bon.lignes.append(hebergement);
            if (!repas.isNull()) bons.AjouterRepasBonC(bon, repas.toInt(), true);
            if (!service.isNull()) bons.AjouterPrestBonC(bon, service.toInt());
            bons.CalculerPrixBonC(bon, p_.reference);
            if (!bons.EnregistrerBonCadeau(bon))
                throw Erreur(u"Le bon cadeau de démonstration n'a pas pu être enregistré."_qs);
            if (i == 0) continue;
            // Vouchers 1 and 2 are paid on the reference date. The receipt is filed against the
            // negated voucher identifier, which keeps it apart from reservation ids. MajDejaPaye
            // is then given the same negated key.
            recette(-bon.Identifiant, p_.reference, bon.montants.Total, u"Bon cadeau"_qs);
            velorin_.recettes().MajDejaPaye(-bon.Identifiant);
            if (i == 1) continue;
            // Searches forward from 60 days after the reference for the first day on which the
            // first accommodation has no Planning row on that night or the next, so the two-night
            // stay fits.
            QDate debut = p_.reference.addDays(60);
            while (base_
                       .valeur(u"SELECT COUNT(*) FROM Planning WHERE IdPrest = ? AND Jour >= ? AND Jour <= ?"_qs,
                           {chambre, valeurDate(debut), valeurDate(debut.addDays(1))})
                       .toInt()
                > 0)
                debut = debut.addDays(1);
            // Turning the voucher into a stay adds reservation, planning and service rows outside
            // the counters kept so far. This is why the totals below are recounted from the
            // tables.
            if (bons.BonVersReservation(bon.Identifiant, debut) < 0)
                throw Erreur(u"Le bon cadeau de démonstration n'a pas pu être transformé en réservation."_qs);
        }
        // Replaces the running counts with the real row counts, which now include the voucher's
        // stay.
        const auto compter
            = [&](const QString& table) { return base_.valeur(u"SELECT COUNT(*) FROM "_qs + table).toInt(); };
        bilan_.reservations = compter(u"Reservation"_qs);
        bilan_.nuits = compter(u"Planning"_qs);
        bilan_.lignesPrestations = compter(u"PrestCompl"_qs);
        bilan_.lignesRepas = compter(u"Repas"_qs);
    }

    // Writes one receipt (TypeEcr 1) and returns its amount, so callers can add it to DejaPaye.
    // ecrireFactures later copies invoice numbers into receipts with a positive IdRef.
    double recette(int idReservation, const QDate& jour, double montant, const QString& libelle)
    {
        // Repeated entries weight the draw. Mode 2 comes up three times in nine, and modes 3 and 4
        // twice each.
        static const QList<int> modes{1, 2, 2, 2, 3, 3, 4, 4, 6};
        static const QStringList types{u"Chèque"_qs, u"Carte bancaire"_qs, u"Virement"_qs};
        // The label is cut to 50 characters before writing.
        ecriture_->executer({1, ++dernierEcriture_, valeurDate(jour), montant, libelle.left(50), alea_.parmi(modes),
            idReservation, u"Hébergement"_qs, alea_.parmi(types)});
        ++bilan_.ecritures;
        return montant;
    }

    // The stays over and paid for are invoiced, one stay in fifty with the next one of its
    // guest's as a group, numbered in order of departure with the year of the departure.
    void ecrireFactures()
    {
        // Same format as FormatNumFac in ecrireOptions.
        const QString format = u"FA<#AAAA#>-<#N#>"_qs;
        Facturation& facturation = velorin_.facturation();
        // A stay counts as settled when it is in state 3, its last night is before the reference
        // date, and it is paid to within half a cent.
        const QString soldes
            = u"FROM Reservation WHERE Etat = 3 AND DateFin < ? AND ABS(PrixTotal - DejaPaye) < 0.005"_qs;
        // Pairs of reservation ids to group, stored flat: first member, then second member.
        QList<int> aRegrouper;
        {
            QSqlQuery requete
                = base_.executer(u"SELECT Identifiant, IdContact "_qs + soldes + u" ORDER BY IdContact, DateDeb"_qs,
                    {valeurDate(p_.reference)});
            // precedent holds the previous row's id. It starts at 0 with contact −1, so the first
            // row can never be paired.
            int precedent = 0, contactPrecedent = -1;
            while (requete.next()) {
                const int id = requete.value(0).toInt();
                const int contact = requete.value(1).toInt();
                // Pairs a stay with the same guest's next settled stay when the earlier id is a
                // multiple of 50. Example: a guest with settled stays 100 and 130 gives the pair
                // (100, 130).
                const bool paire = contact == contactPrecedent && precedent % 50 == 0;
                if (paire) aRegrouper << precedent << id;
                // A stay belongs to one group at most.
                precedent = paire ? -1 : id;
                contactPrecedent = contact;
            }
        }
        // RegrouperReservations returns 0 on failure, and the whole generation then stops.
        for (int i = 0; i + 1 < aRegrouper.size(); i += 2)
            if (facturation.RegrouperReservations(aRegrouper.at(i), {aRegrouper.at(i + 1)}) == 0)
                throw Erreur(u"Le regroupement des réservations n'a pas pu être créé."_qs);

        // Two statements each served by an index: an "OR" across the two columns would read every
        // reservation for each invoice.
        RequetePreparee numero(base_, u"UPDATE Reservation SET NumFac = ? WHERE Identifiant = ?"_qs);
        // Gives every member of a group the number of the group's first member met in departure
        // order.
        RequetePreparee numeroGroupe(base_, u"UPDATE Reservation SET NumFac = ? WHERE IdReg = ?"_qs);
        // Groups already numbered. A group is skipped when a later member comes up in the loop.
        QSet<int> groupesNumerotes;
        int compteur = 1;
        {
            QSqlQuery requete = base_.executer(
                u"SELECT Identifiant, DateFin, IdReg "_qs + soldes + u" ORDER BY DateFin, Identifiant"_qs,
                {valeurDate(p_.reference)});
            while (requete.next()) {
                const int idReg = requete.value(2).toInt();
                // Rows without a group (IdReg 0) are never skipped. Inserting 0 into the set below
                // has no effect on them.
                if (idReg > 0 && groupesNumerotes.contains(idReg)) continue;
                groupesNumerotes.insert(idReg);
                // DateFin is the last night, so the departure is the next day. A stay whose last
                // night is 31 December is numbered with the following year.
                const QDate depart = dialecte::lireDate(requete.value(1)).addDays(1);
                const QString numFac = Facturation::DevelopperFormat(format, compteur++, depart);
                numero.executer({numFac, requete.value(0)});
                if (idReg > 0) numeroGroupe.executer({numFac, idReg});
            }
        }
        // Stores the next free counter, so invoices made in the application continue the sequence.
        base_.executer(u"UPDATE options SET NumFac = ?"_qs, {compteur});
        // Copies each reservation's invoice number onto its receipts. Voucher receipts have a
        // negative IdRef and are left out.
        base_.executer(u"UPDATE DepRec SET RefPiece = (SELECT NumFac FROM Reservation R WHERE R.Identifiant = "
                       "DepRec.IdRef) WHERE TypeEcr = 1 AND IdRef > 0"_qs);
        // The invoices themselves, as a first start on numbered reservations builds them.
        facturation.creerFacturesManquantes(nullptr);
        // Counts what creerFacturesManquantes produced rather than the numbers given out, since a
        // group shares one number.
        bilan_.factures = static_cast<int>(base_.valeur(u"SELECT COUNT(*) FROM Factures"_qs).toInt());
    }

    // Writes two expenses (TypeEcr 0) per month from January of the first year up to the reference
    // date: laundry on a random day and groceries on the day before.
    void ecrireDepenses()
    {
        // Scales the amounts with the size of the house. With 24 accommodations they double, and
        // with 6 they halve.
        const double taille = static_cast<double>(hebergements_.size()) / 12;
        // Months after the reference month are never reached. A drawn day after the reference ends
        // the loop instead.
        for (QDate mois(p_.debut().year(), 1, 1); mois <= p_.reference; mois = mois.addMonths(1)) {
            const QDate jour = mois.addDays(alea_.entre(0, mois.daysInMonth() - 1));
            if (jour > p_.reference) break;
            // The laundry entry uses payment mode 4 and is linked to the first supplier's contact
            // id.
            ecriture_->executer({0, ++dernierEcriture_, valeurDate(jour), round2(alea_.entre(180, 420) * taille),
                u"Blanchisserie"_qs, 4, fournisseurs_.at(0), u"Linge"_qs, QVariant()});
            // The grocery entry is dated one day earlier, uses payment mode 2, is linked to the
            // second supplier and adds random cents to the amount.
            ecriture_->executer({0, ++dernierEcriture_, valeurDate(jour.addDays(-1)),
                round2(alea_.entre(150, 600) * taille + alea_.entre(0, 99) / 100.0), u"Courses des petits déjeuners"_qs,
                2, fournisseurs_.at(1), u"Alimentation"_qs, QVariant()});
            bilan_.ecritures += 2;
        }
    }

    // Writes day remarks from the start of the period up to 180 days after the reference, or to
    // the end of the period if that comes first.
    void ecrireRemarques()
    {
        RequetePreparee remarque(base_, u"INSERT INTO Remarques (Jour, Remarque) VALUES (?, ?)"_qs);
        const QStringList textes = demo::remarquesDuJour();
        // Remarks stop at 180 days after the reference even when the period goes further.
        const QDate fin = std::min(p_.fin(), p_.reference.addDays(180));
        for (QDate jour = p_.debut(); jour <= fin; jour = jour.addDays(1)) {
            // 14 July always gets the fireworks text. Other days get a random remark 10 % of the
            // time, and only written days are counted.
            if (jour.month() == 7 && jour.day() == 14)
                remarque.executer({valeurDate(jour), u"Feu d'artifice à 22 h"_qs});
            else if (alea_.chance(0.1))
                remarque.executer({valeurDate(jour), alea_.parmi(textes)});
            else
                continue;
            ++bilan_.remarques;
        }
    }

    // A guest drawn by nouvelHote and held until ecrireSejours writes the Contact rows. hote.id is
    // the future contact id.
    struct HoteAEcrire {
        Hote hote;
        QString civilite;
        QString adresse;
        QString adresse2;
        QString codePostal;
        QString ville;
        QString pays;
        QString tel;
        QString mail;
        QString origine;
    };

    // Gives access to the application's services: options, billing, vouchers, receipts and tariff
    // lookup.
    DMVelorin& velorin_;
    // The open database that every statement of the generation is run on.
    BaseDonnees& base_;
    // Held by reference, so the caller's parameters must outlive the generation.
    const ParametresDemo& p_;
    // The single random sequence. Inserting, removing or reordering a draw anywhere changes
    // everything drawn after it.
    Alea alea_;
    // May be null. etape then does nothing.
    Progression* progression_;
    // The figures returned by executer. Most are running counts, and some are recounted from the
    // tables in ecrireFactures and ecrireBonsCadeau.
    BilanDemo bilan_;

    // Indexed like the rows of occupe_ and like Sejour::chambres. The prestation id of entry c is
    // c + 1.
    std::vector<Hebergement> hebergements_;
    // The ten services and meals, looked up by name through article.
    QList<Article> articles_;
    // The tariff types in creation order. prixSejour relies on this order when it keeps the first
    // matching season.
    std::vector<TypeTarifDemo> types_;
    // Applicable accommodation prices only, keyed by cleTarif.
    QHash<qint64, Parts> tarifs_;
    // Position in this list is the guest index that Sejour::hote stores.
    QList<HoteAEcrire> hotes_;
    // Contact ids of the laundry and the grocery, in that order.
    QList<int> fournisseurs_;
    // Closures and stays together, sorted and numbered by numeroter before they are written.
    std::vector<Sejour> sejours_;
    // Grid of accommodation by day index, true where a closure or a stay already holds that night.
    std::vector<std::vector<bool>> occupe_;
    // Prepared insert into DepRec for receipts and expenses, created by ecrireSejours.
    std::unique_ptr<RequetePreparee> ecriture_;
    // Last contact id given out. It reaches 4 after ecrireHote and grows with each new guest.
    int dernierContact_ = 0;
    // Last tariff type id. At the end it equals the number of types written.
    int idTypeTarif_ = 0;
    // Last PrestCompl id, shared by service lines and discount lines.
    int dernierService_ = 0;
    // Last Repas id.
    int dernierRepas_ = 0;
    // Last DepRec id, shared by receipts and expenses.
    int dernierEcriture_ = 0;
};

} // namespace

// ---------------------------------------------------------------- generator

GenerateurDemo::GenerateurDemo(DMVelorin& velorin)
    : velorin_(velorin)
{
}

// A table that does not exist counts as empty. The folder counts as empty only if none of the four
// tables has a row.
bool GenerateurDemo::donneesVides(BaseDonnees& base)
{
    // Only accommodations, contacts, reservations and nights are checked. Other tables may already
    // hold rows.
    for (const QString& table : {u"prestation"_qs, u"Contact"_qs, u"Reservation"_qs, u"Planning"_qs})
        if (base.tableExiste(table) && base.valeur(u"SELECT COUNT(*) FROM "_qs + table).toInt() > 0) return false;
    return true;
}

// Validates the parameters and the folder, creates the tables, refuses a folder that already holds
// data, then runs the generation. Every refusal throws Erreur before the generation writes
// anything.
BilanDemo GenerateurDemo::generer(const ParametresDemo& parametres, Progression* progression)
{
    // Also bounds the size of the occupancy grid and of the catalogue.
    if (parametres.nbHebergements < 1 || parametres.nbHebergements > 100)
        throw Erreur(u"Le nombre d'hébergements doit être compris entre 1 et 100."_qs);
    if (parametres.nbAnnees < 1 || parametres.nbAnnees > 50)
        throw Erreur(u"Le nombre d'années doit être compris entre 1 et 50."_qs);
    if (!parametres.reference.isValid()) throw Erreur(u"La date de référence n'est pas valide."_qs);
    DMCommun& commun = velorin_.commun();
    if (commun.dossierDonnees().isEmpty() || !commun.base().estOuverte())
        throw Erreur(u"Aucun dossier de données n'est ouvert."_qs);

    // Six positions: table verification here, then the five etape calls of executer.
    if (progression) {
        progression->setMaximum(6);
        progression->setPosition(0);
        progression->setLibelle(u"Vérification des tables"_qs);
    }
    // The tables are those of a real installation: the verification creates them. In a folder
    // without data, each table's creation does not wait for the disk: a failure there leaves a
    // folder without data to remove; the house itself is then written with the usual safety.
    {
        // Created only for a folder with no data, and destroyed at the end of this block.
        // Generation itself then runs with normal syncing.
        std::unique_ptr<SansSynchro> sansSynchro;
        if (donneesVides(commun.base())) sansSynchro = std::make_unique<SansSynchro>(commun);
        // Creates any missing tables. This must come before the existence checks and the emptiness
        // check below.
        VerificationTables(commun).VerifierTables();
        velorin_.creerModesPaiement();
    }
    // Each table written by the generation must exist after verification. A missing one stops
    // generation and names the folder.
    for (const QString& table :
        {u"prestation"_qs, u"TypeTarif"_qs, u"Tarifs"_qs, u"Contact"_qs, u"Reservation"_qs, u"Planning"_qs,
            u"PrestCompl"_qs, u"Repas"_qs, u"DepRec"_qs, u"Remarques"_qs, u"JoursFerie"_qs, u"options"_qs})
        if (!commun.base().tableExiste(table))
            throw Erreur(
                u"La table %1 n'a pas pu être créée dans le dossier %2."_qs.arg(table, commun.dossierDonnees()));
    // Checked again after verification. Before it, a missing table counted as empty, while the
    // tables as they now exist are the ones that count.
    if (!donneesVides(commun.base()))
        throw Erreur(
            u"Le dossier de données %1 contient déjà des hébergements, des contacts ou des réservations : "
            "les données de démonstration ne sont écrites que dans un dossier vide."_qs.arg(commun.dossierDonnees()));
    // The Generation is a temporary that lives only for this call.
    return Generation(velorin_, parametres, progression).executer();
}

} // namespace velorin
