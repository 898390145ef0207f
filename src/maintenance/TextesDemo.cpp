/*
 * Writes demonstration documents into the French language folder of a data folder. The contract,
 * conditions and invoice texts are written as rich text, and the mail texts as plain text. Each
 * entry of the fixed table becomes one file unless a file of that name is already there, so a
 * folder the owner has filled keeps its texts and a second run writes nothing. Rich texts are
 * stored as HTML, loaded into a QTextDocument and saved by ecrireTexteRiche; plain texts are saved
 * as they are by ecrireTextePlat. A failure to create the folder or to write a file stops the run
 * with an Erreur.
 */
#include "maintenance/TextesDemo.h"

#include "base/Erreur.h"
#include "settings/TextesDocuments.h"

#include <QDir>
#include <QFileInfo>
#include <QTextDocument>

namespace velorin {

namespace {

// One demonstration text: the file name inside the language folder and its content, both kept as C
// strings and converted only when used.
struct TexteDemo {
    // The bare file name; the folder is added by fichierDansDossier.
    const char* fichier;
    const char* contenu; // HTML for the rich texts, plain text for the mails
};

// The texts in the order they are written. Contents are UTF-8 (they are read with fromUtf8), while
// file names are plain Latin-1. The mails' <#...#> markers are written into the files as they
// stand. Each file's extension, not a separate flag, decides whether its content is saved as rich
// or plain text.
const TexteDemo textes[] = {
    {"EnteteContrat.RTF",
        "<p>Nous avons le plaisir de vous confirmer votre réservation au <b>Mas des Glycines</b>, maison d'hôtes au "
        "cœur des Baronnies provençales. Vous trouverez ci-dessous le détail de votre séjour.</p>"
        "<p>Pour garantir votre réservation, merci de nous retourner un exemplaire signé de ce contrat, accompagné de "
        "l'acompte indiqué, dans un délai de huit jours.</p>"},
    {"ContratReserv.RTF",
        "<p>Le solde du séjour est à régler le jour de votre arrivée. Les chambres sont à votre disposition à partir "
        "de "
        "17 heures et doivent être libérées avant 11 heures le jour du départ. Le petit déjeuner est servi de 8 heures "
        "à 10 heures.</p>"},
    {"CondGen.RTF",
        "<h3>Conditions générales de location de chambres d'hôtes</h3>"
        "<p><b>Article 1 – Objet.</b> Le présent contrat porte sur la location de chambres d'hôtes pour la durée "
        "indiquée. Le client ne pourra se prévaloir d'aucun droit au maintien dans les lieux à l'issue du séjour.</p>"
        "<p><b>Article 2 – Réservation.</b> La réservation devient ferme dès réception par le propriétaire d'un "
        "exemplaire du contrat signé par le client et de l'acompte demandé. Le second exemplaire est à conserver par "
        "le client.</p>"
        "<p><b>Article 3 – Acompte.</b> La somme versée à la réservation est un acompte : elle est déduite du prix du "
        "séjour.</p>"
        "<p><b>Article 4 – Annulation par le client.</b> Toute annulation doit être notifiée au propriétaire par "
        "courrier ou par courriel. Annulée plus de 30 jours avant l'arrivée, la réservation donne lieu au "
        "remboursement de l'acompte, diminué de 20 € de frais de dossier ; annulée moins de 30 jours avant l'arrivée, "
        "l'acompte reste acquis au propriétaire. Si le client ne se présente pas avant 20 heures le jour prévu sans "
        "avoir prévenu, le contrat devient nul et le propriétaire peut disposer de ses chambres. Un séjour écourté "
        "reste dû en totalité.</p>"
        "<p><b>Article 5 – Annulation par le propriétaire.</b> Le propriétaire rembourse au client l'intégralité des "
        "sommes versées, ainsi qu'une indemnité au moins égale à celle que le client aurait supportée si l'annulation "
        "était de son fait à la même date.</p>"
        "<p><b>Article 6 – Arrivée et départ.</b> Le client est accueilli le jour prévu entre 17 heures et 20 heures ; "
        "en cas d'arrivée plus tardive, il prévient le propriétaire. Les chambres sont libérées avant 11 heures le "
        "jour du départ.</p>"
        "<p><b>Article 7 – Règlement du solde.</b> Le solde est réglé à l'arrivée. Les repas et prestations "
        "supplémentaires non prévus au contrat sont réglés en fin de séjour.</p>"
        "<p><b>Article 8 – Taxe de séjour.</b> La taxe de séjour, perçue pour le compte de la commune, s'ajoute au "
        "prix indiqué ; elle figure à part sur le contrat et la facture, hors TVA. Les mineurs en sont exonérés.</p>"
        "<p><b>Article 9 – Utilisation des lieux.</b> Le client respecte le caractère paisible de la maison et le "
        "nombre de personnes prévu au contrat. La maison est non-fumeurs. Les animaux ne sont accueillis qu'avec "
        "l'accord préalable du propriétaire.</p>"
        "<p><b>Article 10 – Litiges.</b> Toute réclamation est adressée au propriétaire par écrit. À défaut d'accord "
        "amiable, le client peut recourir gratuitement au médiateur de la consommation dont relève le propriétaire, "
        "dont les coordonnées lui sont communiquées sur simple demande.</p>"},
    {"TexteMailContrat.TXT",
        "Bonjour <#PRENOM#> <#NOM#>,\n\n"
        "Nous vous remercions de votre réservation au Mas des Glycines du <#DATEARR#> au <#DATEDEP#> (<#DUREE#>).\n\n"
        "Vous trouverez ci-joint votre contrat de réservation, d'un montant total de <#TOTAL#> €. Pour confirmer votre "
        "séjour, merci de nous en retourner un exemplaire signé, accompagné de l'acompte de <#ARRHES#> €, dans les "
        "huit jours.\n\n"
        "Au plaisir de vous accueillir,\n"
        "Claire Arnaud\nLe Mas des Glycines\n"},
    {"TexteMailRelance.TXT",
        "Bonjour <#PRENOM#> <#NOM#>,\n\n"
        "Le <#DATERES#>, nous vous avons adressé le contrat de votre séjour du <#DATEARR#> au <#DATEDEP#>. Sauf erreur "
        "de notre part, nous n'avons pas encore reçu l'exemplaire signé ni l'acompte de <#ARRHES#> €.\n\n"
        "Sans nouvelles de votre part dans les huit jours, nous ne pourrons malheureusement plus vous garantir la "
        "réservation des chambres. N'hésitez pas à nous appeler si vous avez la moindre question.\n\n"
        "Bien cordialement,\n"
        "Claire Arnaud\nLe Mas des Glycines\n"},
    {"TexteMailAR.TXT",
        "Bonjour <#PRENOM#> <#NOM#>,\n\n"
        "Nous avons bien reçu votre contrat signé et votre acompte de <#ARRHES#> € : votre séjour du <#DATEARR#> au "
        "<#DATEDEP#> est confirmé.\n\n"
        "Les chambres vous attendent à partir de 17 heures le jour de votre arrivée. Pensez à nous prévenir si vous "
        "arrivez après 20 heures.\n\n"
        "À bientôt au Mas des Glycines,\n"
        "Claire Arnaud\n"},
    {"TexteMailMerci.TXT",
        "Bonjour <#PRENOM#> <#NOM#>,\n\n"
        "Merci d'avoir séjourné au Mas des Glycines. Nous espérons que vous avez apprécié votre séjour et le calme des "
        "Baronnies.\n\n"
        "Si vous le souhaitez, votre avis nous aidera à faire connaître la maison. Nous serons heureux de vous "
        "accueillir à nouveau.\n\n"
        "Bien amicalement,\n"
        "Claire Arnaud\nLe Mas des Glycines\n"},
    {"TexteMailBonC.TXT",
        "Bonjour <#PRENOM#> <#NOM#>,\n\n"
        "Nous vous remercions d'avoir choisi d'offrir un séjour au Mas des Glycines à <#BEPRENOM#> <#BENOM#> "
        "(<#DUREE#>).\n\n"
        "Vous trouverez ci-joint le contrat du bon cadeau, d'un montant de <#TOTAL#> €. Dès réception de votre "
        "règlement, nous vous adresserons le bon à remettre à son bénéficiaire, qui n'aura plus qu'à nous appeler pour "
        "choisir ses dates.\n\n"
        "Bien cordialement,\n"
        "Claire Arnaud\nLe Mas des Glycines\n"},
    {"EnteteFacture.RTF",
        "<p>Nous vous remercions de votre séjour au Mas des Glycines et espérons avoir le plaisir de vous accueillir à "
        "nouveau.</p>"},
    {"BasFacture.RTF",
        "<p>Règlement par chèque à l'ordre de Claire Arnaud, par virement ou par carte bancaire. Les sommes déjà "
        "versées sont déduites du montant dû.</p>"},
};

} // namespace

// Returns how many files this call wrote: from 0, when every file already exists, up to the
// table's ten entries.
int ecrireTextesDemo(const QString& dossierDonnees)
{
    // Only the FR folder receives the texts; dossierLangue builds that folder's path from the data
    // folder.
    const QString dossier = dossierLangue(dossierDonnees, u"FR"_qs);
    // mkpath also succeeds when the folder already exists, so the run stops here only when the
    // folder cannot be made.
    if (!QDir().mkpath(dossier))
        throw Erreur(u"Le dossier des textes %1 n'a pas pu être créé."_qs.arg(QDir::toNativeSeparators(dossier)));
    // Counts only the files written by this call; files skipped because they exist do not count.
    int ecrits = 0;
    for (const TexteDemo& t : textes) {
        const QString chemin = fichierDansDossier(dossier, QString::fromLatin1(t.fichier));
        if (QFileInfo::exists(chemin)) continue; // the owner's own text stays
        // The content is decoded only for an entry that will actually be written.
        const QString contenu = QString::fromUtf8(t.contenu);
        QString erreur;
        bool fait = false;
        // The extension test ignores letter case. The .RTF names go through a rich document; the
        // .TXT names are written as plain text.
        if (chemin.endsWith(u".RTF"_qs, Qt::CaseInsensitive)) {
            QTextDocument document;
            // setHtml builds the document's structure from the HTML, and ecrireTexteRiche then
            // saves that document to the file.
            document.setHtml(contenu);
            fait = ecrireTexteRiche(chemin, document, &erreur);
        } else {
            // The mail text is saved as it stands, markers and line breaks included.
            fait = ecrireTextePlat(chemin, contenu, &erreur);
        }
        // The writer's own message is thrown. Files written before the failure stay in place, and
        // the count is lost with the throw; a later call writes only the files still missing.
        if (!fait) throw Erreur(erreur);
        ++ecrits;
    }
    // Example: in a folder that already holds only CondGen.RTF, this returns 9.
    return ecrits;
}

} // namespace velorin
