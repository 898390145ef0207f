/*
 * Reads RTF bytes into a QTextDocument, and writes a QTextDocument back out as RTF. When reading,
 * lireRtf checks the header and then runs one Lecteur over the bytes. The Lecteur keeps a stack of
 * Etat, one per open group, holding the destination and the character and paragraph attributes.
 * Control words change the top state, and text bytes are decoded through the code page in force
 * and gathered in texte_ until the format changes, then inserted through one cursor inside one
 * edit block. When writing, ecrireRtf walks blocks and fragments and fills Tables as it goes, then
 * puts the header and the font and colour tables in front of the body, because the indices are
 * known only once the body is built. A failed read gives a French reason and returns false; a
 * short write to a device throws Erreur.
 */
#include "editions/Rtf.h"

#include "base/Erreur.h"
#include "base/Windows1252.h"

#include <QColor>
#include <QHash>
#include <QIODevice>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace velorin {

namespace {

// Bounds that keep damaged or hostile input cheap: groups deeper than this share their
// parent's state, longer words and numbers are read to their end but cut.
constexpr int profondeurMax = 256;
// A control word's letters are all consumed, but only lettresMax + 1 of them are kept; no known
// word is that long, so a cut word always falls to Mot::Autre.
constexpr int lettresMax = 32;
// Parameters saturate here, so the running value never overflows and still fits an int once
// negated.
constexpr int nombreMax = 1 << 30;
// Caps the number of font entries and colour entries kept.
constexpr int entreesTableMax = 4096;
// Measures are in twips; the document's lengths are pixels at 96 per inch (1440 twips).
constexpr double twipsParPixel = 15.0;
constexpr int mesureMax = 31680; // 22 inches, past any page

// Where the current group's text goes: the body, font names, colour entries (only their ';'
// counts), or nowhere.
enum class Destination { Texte, Polices, Couleurs, Ignoree };

// What a group carries and restores when it closes.
struct Etat {
    Destination destination = Destination::Texte;
    bool gras = false;
    bool italique = false;
    bool souligne = false;
    bool barre = false;
    bool cache = false;
    int police = -1; // number in the font table; -1: none chosen, the default font applies
    // In half points, so 24 is 12 pt.
    int taille = 24; // half points
    int couleur = 0; // index in the colour table; 0: automatic
    int sautUnicode = 1; // \ucN: characters that follow \uN for older readers
    Qt::Alignment alignement = Qt::AlignLeft;
    // This and the next four are in twips, clamped to ±mesureMax in motControle.
    int gauche = 0;
    int droite = 0;
    int premiereLigne = 0;
    int avant = 0;
    int apres = 0;
};

// One font-table entry; pageCodeCourante only uses pageCode above 2 and otherwise falls back to
// the document's page.
struct Police {
    QString nom;
    int pageCode = 0; // 0: the document's code page
};

// Code page of a font character set (\fcharsetN); 0 for the document's own.
int pageCodeJeu(int jeu)
{
    // Any character set not listed returns 0, so the document's code page applies.
    switch (jeu) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 0;
    }
}

// Turns a code-page number into a name QStringDecoder may know; any page not listed becomes
// "windows-N", e.g. 1251 gives "windows-1251", and an unknown codec yields an invalid decoder that
// octetTexte falls back from.
QByteArray nomPageCode(int page)
{
    switch (page) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 10000: return "macintosh";
    case 65001: return "UTF-8";
    default: return "windows-" + QByteArray::number(page);
    }
}

// The control words the reader acts on.
enum class Mot {
    Autre,
    Bin,
    DestinationSautee,
    U,
    Uc,
    F,
    JeuCaracteres,
    PageCodePolice,
    Rouge,
    Vert,
    Bleu,
    Par,
    Cell,
    Gras,
    Italique,
    Souligne,
    PasSouligne,
    Barre,
    Cache,
    Taille,
    Couleur,
    Plain,
    Pard,
    AGauche,
    Centre,
    ADroite,
    Justifie,
    RetraitGauche,
    RetraitDroit,
    PremiereLigne,
    EspaceAvant,
    EspaceApres,
    TablePolices,
    TableCouleurs,
    Ansi,
    Mac,
    Pc,
    Pca,
    PageCode,
    PoliceDefaut
};

// Classifies a control word through a table built once, on first call; several words share a kind,
// e.g. page, sect, row and nestrow all end a paragraph, and unknown words give Mot::Autre.
Mot sorteMot(const QByteArray& mot)
{
    static const QHash<QByteArray, Mot> mots = [] {
        QHash<QByteArray, Mot> h{{"bin", Mot::Bin}, {"u", Mot::U}, {"uc", Mot::Uc}, {"f", Mot::F},
            {"fcharset", Mot::JeuCaracteres}, {"cpg", Mot::PageCodePolice}, {"red", Mot::Rouge}, {"green", Mot::Vert},
            {"blue", Mot::Bleu}, {"par", Mot::Par}, {"page", Mot::Par}, {"sect", Mot::Par}, {"row", Mot::Par},
            {"nestrow", Mot::Par}, {"cell", Mot::Cell}, {"nestcell", Mot::Cell}, {"b", Mot::Gras}, {"i", Mot::Italique},
            {"ulnone", Mot::PasSouligne}, {"strike", Mot::Barre}, {"striked", Mot::Barre}, {"v", Mot::Cache},
            {"fs", Mot::Taille}, {"cf", Mot::Couleur}, {"plain", Mot::Plain}, {"pard", Mot::Pard}, {"ql", Mot::AGauche},
            {"qc", Mot::Centre}, {"qr", Mot::ADroite}, {"qj", Mot::Justifie}, {"qd", Mot::Justifie},
            {"li", Mot::RetraitGauche}, {"lin", Mot::RetraitGauche}, {"ri", Mot::RetraitDroit},
            {"rin", Mot::RetraitDroit}, {"fi", Mot::PremiereLigne}, {"sb", Mot::EspaceAvant}, {"sa", Mot::EspaceApres},
            {"fonttbl", Mot::TablePolices}, {"colortbl", Mot::TableCouleurs}, {"ansi", Mot::Ansi}, {"mac", Mot::Mac},
            {"pc", Mot::Pc}, {"pca", Mot::Pca}, {"ansicpg", Mot::PageCode}, {"deff", Mot::PoliceDefaut}};
        // Every kind of underline is an underline here.
        for (const char* s : {"ul", "ulw", "uld", "uldb", "uldash", "uldashd", "uldashdd", "ulth", "ulwave", "ulhwave",
                 "ulldash", "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave"})
            h.insert(s, Mot::Souligne);
        // Destinations whose content is not body text, skipped with everything they hold.
        for (const char* s : {"stylesheet", "info", "pict", "header", "headerl", "headerr", "headerf", "footer",
                 "footerl", "footerr", "footerf", "footnote", "fldinst", "objdata", "pn", "nonshppict", "shpinst",
                 "listtable", "listoverridetable", "revtbl", "rsidtbl", "filetbl", "xmlnstbl", "template", "themedata",
                 "colorschememapping", "latentstyles", "datastore", "generator", "userprops", "docvar", "bkmkstart",
                 "bkmkend", "annotation", "atnid", "atnauthor", "private", "ftnsep", "ftnsepc", "ftncn", "aftnsep",
                 "aftnsepc", "aftncn", "txe", "xe", "tc", "pgdsctbl", "fchars", "lchars"})
            h.insert(s, Mot::DestinationSautee);
        return h;
    }();
    return mots.value(mot, Mot::Autre);
}

// Words that stand for one character; 0 for the others.
char16_t caractereMot(const QByteArray& mot)
{
    // 0 means "not a character word", which works because no entry maps to NUL.
    static const QHash<QByteArray, char16_t> caracteres{{"tab", u'\t'}, {"line", QChar::LineSeparator},
        {"emdash", 0x2014}, {"endash", 0x2013}, {"bullet", 0x2022}, {"lquote", 0x2018}, {"rquote", 0x2019},
        {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002}, {"qmspace", 0x2005}};
    return caracteres.value(mot, 0);
}

// ASCII letters only, so bytes at or above 0x80 never start or extend a control word.
bool lettre(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool chiffre(char c)
{
    return c >= '0' && c <= '9';
}

// -1 for a non-hex byte, which stops the digit loop in lireOctetHexa.
int valeurHexa(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One-pass reader. It keeps a reference to the bytes, so they must outlive it, and a cursor on the
// document. The edit block opened in the constructor closes in the destructor, so the Lecteur must
// be gone before the document is used.
class Lecteur {
public:
    Lecteur(const QByteArray& octets, QTextDocument& document)
        : octets_(octets)
        , curseur_(&document)
    {
        // The document is emptied first, so insertion starts in its single empty block.
        document.clear();
        curseur_.movePosition(QTextCursor::End);
        curseur_.beginEditBlock();
    }
    ~Lecteur() { curseur_.endEditBlock(); }
    Lecteur(const Lecteur&) = delete;
    Lecteur& operator=(const Lecteur&) = delete;

    bool lire(QString* erreur);

private:
    // Precondition: pile_ is not empty; callers check pile_.empty() before reaching it.
    Etat& etat() { return pile_.back(); }

    void lireMotControle();
    void lireOctetHexa();
    void ouvrirGroupe();
    void fermerGroupe();
    void motControle(const QByteArray& mot, bool aParametre, int parametre);
    void symboleControle(char symbole);
    void octetTexte(unsigned char octet);
    void ajouterTexte(QStringView texte);
    void ajouterCaractere(char32_t caractere);
    void finParagraphe();
    void finCellule();
    void terminer();
    void viderTexte();
    void ouvrirBloc();
    void appliquerBloc();
    void enregistrerPolice();
    int pageCodeCourante() const;
    QTextCharFormat formatCaracteres() const;
    QTextBlockFormat formatBloc() const;

    const QByteArray& octets_;
    qsizetype pos_ = 0;
    QTextCursor curseur_;
    std::vector<Etat> pile_;
    int exces_ = 0; // groups opened beyond profondeurMax, still to close
    int aSauter_ = 0; // characters still to skip after \uN
    bool etoile_ = false; // \* seen: the next word opens a destination we may ignore
    bool termine_ = false;
    // Set when the input ends with groups still open, or when a \bin runs past the end.
    bool incomplet_ = false;
    // Set on a '}' with no open group, or on text after the root group closed.
    bool desequilibre_ = false;
    bool racineFermee_ = false; // the first group closed, yet text follows
    bool formatPerime_ = true; // the state changed since formatTexte_ was computed

    // The document's code page, 1252 until \ansi, \mac, \pc, \pca or \ansicpg says otherwise.
    int pageCode_ = 1252;
    int policeDefaut_ = -1;
    // Keyed by the font number as written in \fN, so numbers need not be contiguous.
    QHash<int, Police> polices_;
    // Font being defined in the table; -1 until its \fN is read.
    int policeCourante_ = -1;
    QString nomPolice_;
    // Entry 0 comes from the table's first ';', an invalid QColor when no component preceded it.
    std::vector<QColor> couleurs_;
    int rouge_ = 0, vert_ = 0, bleu_ = 0;
    // Tells whether any component was given for the entry being read.
    bool composante_ = false;
    // One decoder per code page, kept between bytes so that a double-byte character split over two
    // \'hh keeps its first byte.
    std::map<int, std::unique_ptr<QStringDecoder>> decodeurs_;

    QString texte_; // text waiting, in formatTexte_
    QTextCharFormat formatTexte_;
    bool paragrapheAttente_ = false; // a \par ended the current block; the next text opens one
    bool celluleAttente_ = false; // a \cell ended a cell; the next text of the row follows a tab
};

// \word, \word-12 or \word12, and the space that may end it.
void Lecteur::lireMotControle()
{
    const qsizetype n = octets_.size();
    const qsizetype debut = pos_;
    while (pos_ < n && lettre(octets_[pos_])) ++pos_;
    // Cut words keep lettresMax + 1 letters; see lettresMax.
    const QByteArray mot = octets_.mid(debut, std::min<qsizetype>(pos_ - debut, lettresMax + 1));
    bool negatif = false;
    // A '-' counts only before a digit: "\li-360" is negative, while in "\b-" the '-' is left as
    // text.
    if (pos_ + 1 < n && octets_[pos_] == '-' && chiffre(octets_[pos_ + 1])) {
        negatif = true;
        ++pos_;
    }
    bool aParametre = false;
    long long valeur = 0;
    // Digits saturate, e.g. "\fs99999999999" gives nombreMax, which the font-size clamp then
    // brings to 3276.
    for (; pos_ < n && chiffre(octets_[pos_]); ++pos_) {
        aParametre = true;
        valeur = std::min<long long>(valeur * 10 + (octets_[pos_] - '0'), nombreMax);
    }
    // The one space that ends a word is its delimiter, not text; any further spaces are text.
    if (pos_ < n && octets_[pos_] == ' ') ++pos_;
    motControle(mot, aParametre, int(negatif ? -valeur : valeur));
}

// \'hh: one byte of text in the code page in force.
void Lecteur::lireOctetHexa()
{
    // Reads up to two hex digits, e.g. "\'e9" gives 0xE9; with fewer than two the byte is dropped.
    int octet = 0;
    int chiffres = 0;
    for (; chiffres < 2 && pos_ < octets_.size() && valeurHexa(octets_[pos_]) >= 0; ++chiffres, ++pos_)
        octet = octet * 16 + valeurHexa(octets_[pos_]);
    if (aSauter_ > 0)
        --aSauter_;
    else if (chiffres == 2)
        octetTexte(static_cast<unsigned char>(octet));
}

bool Lecteur::lire(QString* erreur)
{
    const qsizetype n = octets_.size();
    // Anything before the first '{' is ignored; with no brace at all, nothing is read.
    pos_ = octets_.indexOf('{');
    if (pos_ < 0) pos_ = n;
    while (pos_ < n && !termine_) {
        const char c = octets_[pos_];
        if (c == '{') {
            ++pos_;
            ouvrirGroupe();
        } else if (c == '}') {
            ++pos_;
            fermerGroupe();
        } else if (c == '\\') {
            ++pos_;
            if (pos_ >= n) break;
            const char s = octets_[pos_];
            if (lettre(s)) {
                lireMotControle();
            } else if (s == '\'') {
                ++pos_;
                lireOctetHexa();
            } else {
                ++pos_;
                symboleControle(s);
            }
        } else {
            ++pos_;
            // Bare CR and LF are not text in RTF; only \par or a backslash before a line break
            // ends a paragraph.
            if (c == '\r' || c == '\n') continue;
            if (aSauter_ > 0)
                --aSauter_;
            else
                octetTexte(static_cast<unsigned char>(c));
        }
    }
    if (!termine_) {
        // Open groups at the end mean the input was cut short; after an early root close the root
        // state stays on the stack, so one open group is expected then.
        if (int(pile_.size()) > (racineFermee_ ? 1 : 0)) incomplet_ = true;
        if (!pile_.empty()) terminer();
    }
    QString raison;
    // Incompleteness is reported in preference to imbalance when both were seen.
    if (incomplet_)
        raison = QStringLiteral("Le texte RTF est incomplet : il s'arrête avant la fin de ses groupes.");
    else if (desequilibre_)
        raison = QStringLiteral("Le texte RTF est mal formé : une accolade fermante n'a pas d'ouvrante.");
    if (erreur) *erreur = raison;
    return raison.isEmpty();
}

// A new group copies its parent's state, so changes made inside it vanish at its '}'; the first
// group starts from the defaults. Past profondeurMax only exces_ grows, so deeper groups edit
// their ancestor's state.
void Lecteur::ouvrirGroupe()
{
    aSauter_ = 0;
    etoile_ = false;
    if (pile_.empty()) {
        pile_.emplace_back();
        return;
    }
    if (int(pile_.size()) >= profondeurMax) {
        ++exces_;
        return;
    }
    pile_.push_back(pile_.back());
}

void Lecteur::fermerGroupe()
{
    aSauter_ = 0;
    etoile_ = false;
    // Matches the overflow counted in ouvrirGroupe: groups that were never pushed close without
    // popping.
    if (exces_ > 0) {
        --exces_;
        return;
    }
    if (pile_.empty()) {
        desequilibre_ = true;
        return;
    }
    // A font entry closed by '}' with no ';' still gets its name registered.
    if (etat().destination == Destination::Polices && !nomPolice_.trimmed().isEmpty()) enregistrerPolice();
    // The root group is flushed rather than popped, so one state remains for any text that
    // follows.
    if (pile_.size() == 1) {
        terminer();
        // Only spaces or the NULs some writers add may follow the end; anything else is text
        // after a brace too many, read on rather than lost.
        const auto suite = std::find_if(octets_.cbegin() + pos_, octets_.cend(),
            [](char c) { return c != '\0' && c != ' ' && c != '\r' && c != '\n' && c != '\t'; });
        if (suite == octets_.cend())
            termine_ = true;
        else
            desequilibre_ = racineFermee_ = true;
        return;
    }
    // Popping restores the parent's attributes, so the next text must rebuild its format.
    pile_.pop_back();
    formatPerime_ = true;
}

// Flushes pending text and formats the last block, unless a \par already formatted it and is
// waiting for a new block.
void Lecteur::terminer()
{
    viderTexte();
    if (!paragrapheAttente_) appliquerBloc();
}

void Lecteur::symboleControle(char symbole)
{
    if (aSauter_ > 0 && symbole != '*') {
        --aSauter_;
        return;
    }
    switch (symbole) {
    case '\\':
    case '{':
    case '}': ajouterCaractere(char32_t(symbole)); break;
    case '~': ajouterCaractere(0x00A0); break;
    case '-': ajouterCaractere(0x00AD); break;
    case '_': ajouterCaractere(0x2011); break;
    case '*': etoile_ = true; break;
    // A backslash before a line break acts as \par.
    case '\r':
    case '\n': finParagraphe(); break;
    case '\t': ajouterCaractere('\t'); break;
    default: break;
    }
}

void Lecteur::motControle(const QByteArray& mot, bool aParametre, int parametre)
{
    const Mot sorte = sorteMot(mot);
    // \bin is handled before anything else, even inside ignored groups, because its bytes could
    // look like braces or backslashes.
    if (sorte == Mot::Bin) {
        // Binary data: never text, skipped whole (cut at the end of a truncated file).
        const qsizetype longueur = aParametre && parametre > 0 ? parametre : 0;
        // A length running past the end marks the input as incomplete, and the skip stops at the
        // end.
        if (longueur > octets_.size() - pos_) incomplet_ = true;
        pos_ += std::min<qsizetype>(longueur, octets_.size() - pos_);
        if (aSauter_ > 0) --aSauter_;
        return;
    }
    if (pile_.empty()) return;
    // \* applies only to the word right after it; exchange clears it whatever that word is.
    const bool etoile = std::exchange(etoile_, false);
    if (aSauter_ > 0) {
        --aSauter_;
        return;
    }
    Etat& e = etat();
    // Inside an ignored destination only braces and \bin still matter; nested groups inherit
    // Ignoree from their copied state.
    if (e.destination == Destination::Ignoree) return;
    // Set for any word rather than only for those that change the format; ajouterTexte compares
    // formats anyway.
    formatPerime_ = true;
    // \*\word and the known non-text destinations drop the whole group; text gathered before them
    // is flushed first, in its own format.
    if (etoile || sorte == Mot::DestinationSautee) {
        viderTexte();
        e.destination = Destination::Ignoree;
        return;
    }
    if (sorte == Mot::U) {
        // Each half of a surrogate pair comes as its own \uN: kept as a UTF-16 unit.
        const int code = parametre < 0 ? parametre + 0x10000 : parametre;
        const char16_t unite = char16_t(code);
        // A missing or zero parameter adds nothing but still starts the fallback skip.
        if (aParametre && code > 0 && code <= 0xFFFF) ajouterTexte(QStringView(&unite, 1));
        aSauter_ = e.sautUnicode;
        return;
    }
    // \b and \b1 switch an attribute on, \b0 switches it off.
    const bool actif = !aParametre || parametre != 0;
    const int mesure = std::clamp(parametre, -mesureMax, mesureMax);
    // Colour components are clamped, e.g. \red300 gives 255.
    const int composante = std::clamp(parametre, 0, 255);

    // Inside the font table only \f, \fcharset and \cpg matter; other words are ignored.
    if (e.destination == Destination::Polices) {
        switch (sorte) {
        case Mot::F:
            if (!nomPolice_.trimmed().isEmpty()) enregistrerPolice();
            policeCourante_ = parametre;
            nomPolice_.clear();
            // Creates or resets the entry, so a later \fcharset finds it; once the cap is reached
            // new numbers get no entry.
            if (polices_.size() < entreesTableMax) polices_[policeCourante_].pageCode = 0;
            break;
        case Mot::JeuCaracteres:
        case Mot::PageCodePolice:
            // A character set is recorded only for a font the table holds.
            if (polices_.contains(policeCourante_))
                polices_[policeCourante_].pageCode = sorte == Mot::PageCodePolice ? parametre : pageCodeJeu(parametre);
            break;
        default: break;
        }
        return;
    }
    // Components are kept until the ';' that octetTexte turns into an entry; other words leave
    // composante_ untouched.
    if (e.destination == Destination::Couleurs) {
        switch (sorte) {
        case Mot::Rouge: rouge_ = composante; break;
        case Mot::Vert: vert_ = composante; break;
        case Mot::Bleu: bleu_ = composante; break;
        default: return;
        }
        composante_ = true;
        return;
    }

    // Body text and the destinations whose text counts (fields' results, list numbers...).
    if (const char16_t caractere = caractereMot(mot)) {
        ajouterTexte(QStringView(&caractere, 1));
        return;
    }
    switch (sorte) {
    case Mot::Par: finParagraphe(); break;
    case Mot::Cell: finCellule(); break;
    case Mot::Uc: e.sautUnicode = std::clamp(parametre, 0, 16); break;
    case Mot::Gras: e.gras = actif; break;
    case Mot::Italique: e.italique = actif; break;
    case Mot::Souligne: e.souligne = actif; break;
    case Mot::PasSouligne: e.souligne = false; break;
    case Mot::Barre: e.barre = actif; break;
    case Mot::Cache: e.cache = actif; break;
    case Mot::F: e.police = parametre; break;
    // \fs alone resets to 24; a value is clamped, e.g. \fs1 gives 2.
    case Mot::Taille: e.taille = std::clamp(aParametre ? parametre : 24, 2, 3276); break;
    // A negative index becomes 0, the automatic colour.
    case Mot::Couleur: e.couleur = std::max(parametre, 0); break;
    // \plain resets character attributes only, and the font goes back to the \deff one.
    case Mot::Plain:
        e.gras = e.italique = e.souligne = e.barre = e.cache = false;
        e.police = policeDefaut_;
        e.taille = 24;
        e.couleur = 0;
        break;
    // \pard resets paragraph attributes only.
    case Mot::Pard:
        e.alignement = Qt::AlignLeft;
        e.gauche = e.droite = e.premiereLigne = e.avant = e.apres = 0;
        break;
    case Mot::AGauche: e.alignement = Qt::AlignLeft; break;
    case Mot::Centre: e.alignement = Qt::AlignHCenter; break;
    case Mot::ADroite: e.alignement = Qt::AlignRight; break;
    case Mot::Justifie: e.alignement = Qt::AlignJustify; break;
    case Mot::RetraitGauche: e.gauche = mesure; break;
    case Mot::RetraitDroit: e.droite = mesure; break;
    case Mot::PremiereLigne: e.premiereLigne = mesure; break;
    case Mot::EspaceAvant: e.avant = std::max(mesure, 0); break;
    case Mot::EspaceApres: e.apres = std::max(mesure, 0); break;
    // The table lasts as long as its group, since the group's state is dropped at its '}'.
    case Mot::TablePolices:
        viderTexte();
        e.destination = Destination::Polices;
        policeCourante_ = -1;
        nomPolice_.clear();
        break;
    case Mot::TableCouleurs:
        viderTexte();
        e.destination = Destination::Couleurs;
        rouge_ = vert_ = bleu_ = 0;
        composante_ = false;
        break;
    case Mot::Ansi: pageCode_ = 1252; break;
    case Mot::Mac: pageCode_ = 10000; break;
    case Mot::Pc: pageCode_ = 437; break;
    case Mot::Pca: pageCode_ = 850; break;
    case Mot::PageCode:
        // \ansicpg0 or a negative page is ignored.
        if (parametre > 0) pageCode_ = parametre;
        break;
    case Mot::PoliceDefaut:
        policeDefaut_ = parametre;
        // \deff becomes the current font only when none was chosen.
        if (e.police < 0) e.police = parametre;
        break;
    default: break;
    }
}

// Routes one text byte according to the destination, then decodes it with the code page in force.
void Lecteur::octetTexte(unsigned char octet)
{
    if (pile_.empty()) return;
    const Destination destination = etat().destination;
    if (destination == Destination::Ignoree) return;
    if (destination == Destination::Couleurs) {
        // Each ';' closes a colour entry; an entry without components stays an invalid QColor,
        // which formatCaracteres treats as automatic.
        if (octet == ';') {
            if (int(couleurs_.size()) < entreesTableMax)
                couleurs_.push_back(composante_ ? QColor(rouge_, vert_, bleu_) : QColor());
            rouge_ = vert_ = bleu_ = 0;
            composante_ = false;
        }
        return;
    }
    if (destination == Destination::Polices && octet == ';') {
        enregistrerPolice();
        return;
    }
    if (octet == '\t') {
        ajouterCaractere('\t');
        return;
    }
    // Other control bytes are dropped; CR and LF never reach here from lire.
    if (octet < 0x20 || octet == 0x7F) return;
    const int page = pageCodeCourante();
    // Bytes below 0x80 are taken as ASCII, except on the double-byte pages, where such a byte may
    // be the second half of a character and must go through the decoder.
    if (octet < 0x80 && page != 932 && page != 936 && page != 949 && page != 950) {
        ajouterCaractere(octet);
        return;
    }
    // Windows-1252 uses the shared table and needs no decoder.
    if (page == 1252) {
        ajouterTexte(QString(caractereWindows1252(octet)));
        return;
    }
    // Decoders are made lazily, once per page, and kept so their state lasts between bytes.
    auto& decodeur = decodeurs_[page];
    if (!decodeur) decodeur = std::make_unique<QStringDecoder>(nomPageCode(page).constData());
    if (!decodeur->isValid()) {
        ajouterTexte(QString(caractereWindows1252(octet)));
        return;
    }
    const char c = char(octet);
    // A lead byte decodes to nothing; its character comes with the next byte.
    const QString texte = (*decodeur)(QByteArrayView(&c, 1));
    if (!texte.isEmpty()) ajouterTexte(texte);
}

void Lecteur::ajouterCaractere(char32_t caractere)
{
    ajouterTexte(QString::fromUcs4(&caractere, 1));
}

// Sends text to a font name or to the body, drops hidden text and text in other destinations, and
// batches body text in texte_.
void Lecteur::ajouterTexte(QStringView texte)
{
    if (pile_.empty()) return;
    const Etat& e = etat();
    if (e.destination == Destination::Polices) {
        nomPolice_ += texte;
        return;
    }
    if (e.destination != Destination::Texte || e.cache) return;
    // Control characters (from \uN or a code page's substitute) are not text; tabs are.
    const auto controle = [](QChar c) { return (c.unicode() < 0x20 && c != '\t') || c.unicode() == 0x7F; };
    if (std::any_of(texte.begin(), texte.end(), controle)) {
        QString propre = texte.toString();
        propre.removeIf(controle);
        // The cleaned text has no control characters left, so this recursion goes only one level
        // deep.
        if (!propre.isEmpty()) ajouterTexte(propre);
        return;
    }
    // A block opens at the first text after \par, so a closing \par leaves no empty block and the
    // new block takes the format of its text.
    if (paragrapheAttente_) ouvrirBloc();
    if (celluleAttente_) {
        // Cleared before the recursive call, which would otherwise add tabs forever.
        celluleAttente_ = false;
        ajouterTexte(u"\t");
    }
    // The format is rebuilt only after a state change, and the text is flushed only when it really
    // differs, so "{\b a}{\b b}" is inserted once as "ab".
    if (formatPerime_) {
        const QTextCharFormat format = formatCaracteres();
        if (format != formatTexte_) {
            viderTexte();
            formatTexte_ = format;
        }
        formatPerime_ = false;
    }
    texte_ += texte;
}

void Lecteur::viderTexte()
{
    if (texte_.isEmpty()) return;
    // One insertText per run of same-format text.
    curseur_.insertText(texte_, formatTexte_);
    texte_.clear();
}

// "a\par\par b": the first \par formats the block holding "a", the second opens an empty block and
// formats it, and "b" opens a third block.
void Lecteur::finParagraphe()
{
    if (pile_.empty() || etat().destination != Destination::Texte) return;
    viderTexte();
    if (paragrapheAttente_) ouvrirBloc();
    appliquerBloc();
    paragrapheAttente_ = true;
    celluleAttente_ = false;
}

// Cells of a row are separated by tabs added lazily, so a row gets no trailing tab: \row acts as
// \par and clears celluleAttente_. Two \cell with nothing between give a tab for the empty cell.
void Lecteur::finCellule()
{
    if (pile_.empty() || etat().destination != Destination::Texte) return;
    if (celluleAttente_) ajouterTexte(u"\t");
    celluleAttente_ = true;
}

void Lecteur::ouvrirBloc()
{
    paragrapheAttente_ = false;
    // The new block gets an empty block format; its real one is applied at its \par or in
    // terminer.
    curseur_.insertBlock(QTextBlockFormat(), formatCaracteres());
}

void Lecteur::appliquerBloc()
{
    // Uses the state at the time of \par, so paragraph words anywhere before \par shape the
    // paragraph just ended.
    curseur_.setBlockFormat(formatBloc());
    curseur_.setBlockCharFormat(formatCaracteres());
}

void Lecteur::enregistrerPolice()
{
    // Without a preceding \fN, or at the cap, the name is discarded; it is cleared in every case.
    if (policeCourante_ >= 0 && polices_.size() < entreesTableMax) {
        QString nom = nomPolice_.trimmed();
        polices_[policeCourante_].nom = nom;
    }
    nomPolice_.clear();
}

int Lecteur::pageCodeCourante() const
{
    // Inside the font table a name is decoded with its own entry's charset; elsewhere with the
    // current font's.
    const Etat& e = pile_.back();
    if (e.destination == Destination::Polices) {
        const auto police = polices_.constFind(policeCourante_);
        return police != polices_.cend() && police->pageCode > 2 ? police->pageCode : pageCode_;
    }
    const auto police = polices_.constFind(e.police);
    return police != polices_.cend() && police->pageCode > 2 ? police->pageCode : pageCode_;
}

QTextCharFormat Lecteur::formatCaracteres() const
{
    const Etat& e = pile_.back();
    QTextCharFormat format;
    format.setFontWeight(e.gras ? QFont::Bold : QFont::Normal);
    format.setFontItalic(e.italique);
    format.setFontUnderline(e.souligne);
    format.setFontStrikeOut(e.barre);
    // Half points to points, e.g. \fs22 gives 11 pt.
    format.setFontPointSize(e.taille / 2.0);
    auto police = polices_.constFind(e.police);
    // An unknown or nameless font falls back to the \deff entry; failing that, no family is set.
    if (police == polices_.cend() || police->nom.isEmpty()) police = polices_.constFind(policeDefaut_);
    if (police != polices_.cend() && !police->nom.isEmpty()) format.setFontFamilies(QStringList{police->nom});
    // Colour 0, an index past the table, or an invalid entry sets no foreground.
    if (e.couleur > 0 && e.couleur < int(couleurs_.size()) && couleurs_[e.couleur].isValid())
        format.setForeground(couleurs_[e.couleur]);
    return format;
}

QTextBlockFormat Lecteur::formatBloc() const
{
    const Etat& e = pile_.back();
    QTextBlockFormat format;
    format.setAlignment(e.alignement);
    // Twips to pixels, e.g. \fi-360 gives a -24 px first-line indent.
    format.setLeftMargin(e.gauche / twipsParPixel);
    format.setRightMargin(e.droite / twipsParPixel);
    format.setTextIndent(e.premiereLigne / twipsParPixel);
    format.setTopMargin(e.avant / twipsParPixel);
    format.setBottomMargin(e.apres / twipsParPixel);
    return format;
}

// Writing ------------------------------------------------------------------------------------

void ajouterTexteRtf(QByteArray& sortie, QStringView texte)
{
    for (const QChar c : texte) {
        const char16_t u = c.unicode();
        switch (u) {
        case '\\': sortie += "\\\\"; continue;
        case '{': sortie += "\\{"; continue;
        case '}': sortie += "\\}"; continue;
        case '\t': sortie += "\\tab "; continue;
        case '\n':
        case QChar::LineSeparator: sortie += "\\line "; continue;
        case 0x00A0: sortie += "\\~"; continue;
        case 0x00AD: sortie += "\\-"; continue;
        case 0x2011: sortie += "\\_"; continue;
        // Object replacement characters carry no text and are dropped.
        case QChar::ObjectReplacementCharacter: continue;
        default: break;
        }
        // Remaining control characters are dropped; tab and newline were handled above.
        if (u < 0x20) continue;
        if (u < 0x80) {
            sortie += char(u);
            continue;
        }
        // Surrogates have no byte, so each half of a pair goes as its own \uN, as Word writes.
        const int octet = c.isSurrogate() ? -1 : octetWindows1252(u);
        if (octet >= 0) {
            sortie += "\\'";
            // Always two hex digits, e.g. byte 9 gives "\'09".
            sortie += QByteArray::number(octet, 16).rightJustified(2, '0');
        } else {
            sortie += "\\u" + QByteArray::number(int(static_cast<int16_t>(u))) + '?';
        }
    }
}

// Filled while writing the body; font indices start at 0 as in \fN, and a name already present
// reuses its index.
struct Tables {
    QStringList polices;
    QList<QColor> couleurs;

    int police(const QString& nom)
    {
        int index = int(polices.indexOf(nom));
        if (index < 0) {
            polices.append(nom);
            index = int(polices.size()) - 1;
        }
        return index;
    }
    int couleur(const QColor& couleur)
    {
        int index = int(couleurs.indexOf(couleur));
        if (index < 0) {
            couleurs.append(couleur);
            index = int(couleurs.size()) - 1;
        }
        // Colour indices are shifted by one because entry 0 of \colortbl is the automatic entry
        // written as the leading ';'.
        return index + 1;
    }
};

QString familleDe(const QTextCharFormat& format, const QString& defaut)
{
    const QStringList familles = format.fontFamilies().toStringList();
    // The first family, or the default when there is none or it is empty.
    return familles.isEmpty() || familles.first().isEmpty() ? defaut : familles.first();
}

// Font, size and colour of a format as control words, then bold, italic and the rest.
QByteArray motsCaracteres(const QTextCharFormat& format, const QFont& defaut, Tables& tables)
{
    // \f and \fs are always written, so each group stands alone after its \plain.
    QByteArray mots = "\\f" + QByteArray::number(tables.police(familleDe(format, defaut.family())));
    double points = format.fontPointSize();
    // Size falls back to the default font's, then to 12 pt; 10.5 pt becomes \fs21.
    if (points <= 0) points = defaut.pointSizeF();
    if (points <= 0) points = 12;
    mots += "\\fs" + QByteArray::number(std::clamp(qRound(points * 2), 2, 3276));
    // Any weight above Medium counts as bold.
    if (format.fontWeight() > QFont::Medium) mots += "\\b";
    if (format.fontItalic()) mots += "\\i";
    if (format.fontUnderline()) mots += "\\ul";
    if (format.fontStrikeOut()) mots += "\\strike";
    // A colour is written only when the format sets one explicitly.
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        mots += "\\cf" + QByteArray::number(tables.couleur(format.foreground().color().toRgb()));
    return mots;
}

QByteArray motsParagraphe(const QTextBlock& bloc)
{
    const QTextBlockFormat format = bloc.blockFormat();
    // \pard first, so no paragraph property carries over from the previous paragraph; left
    // alignment is the default and writes nothing.
    QByteArray mots = "\\pard";
    const Qt::Alignment alignement = format.alignment() & Qt::AlignHorizontal_Mask;
    if (alignement & Qt::AlignHCenter)
        mots += "\\qc";
    else if (alignement & Qt::AlignJustify)
        mots += "\\qj";
    else if (alignement & Qt::AlignRight)
        mots += "\\qr";
    const auto twips = [](double pixels) {
        return QByteArray::number(std::clamp(qRound(pixels * twipsParPixel), -mesureMax, mesureMax));
    };
    // The indent level counts toward the left margin, e.g. level 1 with indentWidth 40 and no
    // margin gives \li600.
    const double gauche = format.leftMargin() + format.indent() * bloc.document()->indentWidth();
    if (gauche != 0) mots += "\\li" + twips(gauche);
    if (format.rightMargin() != 0) mots += "\\ri" + twips(format.rightMargin());
    if (format.textIndent() != 0) mots += "\\fi" + twips(format.textIndent());
    // Negative spacing before or after is not written.
    if (format.topMargin() > 0) mots += "\\sb" + twips(format.topMargin());
    if (format.bottomMargin() > 0) mots += "\\sa" + twips(format.bottomMargin());
    return mots;
}

} // namespace

bool estRtf(const QByteArray& octets)
{
    // Leading whitespace is tolerated.
    return octets.trimmed().startsWith("{\\rtf");
}

bool lireRtf(const QByteArray& octets, QTextDocument& document, QString* erreur)
{
    // Non-RTF input still clears the document and returns false.
    if (!estRtf(octets)) {
        document.clear();
        if (erreur) *erreur = QStringLiteral("Ce texte n'est pas au format RTF.");
        return false;
    }
    // Loading is no step the user could undo, and one edit block lays the text out once.
    const bool annulable = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    bool complet = false;
    {
        // The Lecteur lives in its own scope, so its edit block closes before undo is turned back
        // on.
        Lecteur lecteur(octets, document);
        complet = lecteur.lire(erreur);
    }
    // The caller's undo setting is restored whatever the read returned.
    document.setUndoRedoEnabled(annulable);
    return complet;
}

QByteArray ecrireRtf(const QTextDocument& document)
{
    const QFont defaut = document.defaultFont();
    Tables tables;
    // The default font is registered first so it is \f0, matching \deff0 in the header.
    tables.police(defaut.family());
    QByteArray corps;
    for (QTextBlock bloc = document.begin(); bloc.isValid(); bloc = bloc.next()) {
        corps += motsParagraphe(bloc);
        // The block's own format gives an empty paragraph its height.
        corps += "\\plain" + motsCaracteres(bloc.charFormat(), defaut, tables) + ' ';
        for (auto fragment = bloc.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment morceau = fragment.fragment();
            if (!morceau.isValid()) continue;
            // Each fragment gets its own group with \plain, so its attributes end at its '}'.
            corps += "{\\plain" + motsCaracteres(morceau.charFormat(), defaut, tables) + ' ';
            ajouterTexteRtf(corps, morceau.text());
            corps += '}';
        }
        // Every paragraph but the last ends with \par, as Word writes; a last empty one too, or
        // readers (ours included) would take the \par before it for the end of the text.
        if (bloc.next().isValid() || bloc.length() <= 1) corps += "\\par\r\n";
    }

    // The header comes after the body is built, because only then are both tables complete.
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\r\n{\\fonttbl";
    for (int i = 0; i < tables.polices.size(); ++i) {
        // Every font is written with \fnil\fcharset0.
        rtf += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
        // A font name ends at ';' and holds no control word: both are left out.
        QString nom = tables.polices[i];
        nom.removeIf([](QChar c) { return c == ';' || c.unicode() < 0x20; });
        ajouterTexteRtf(rtf, nom);
        rtf += ";}";
    }
    // The leading ';' is the automatic entry that Tables::couleur offsets for.
    rtf += "}\r\n{\\colortbl;";
    for (const QColor& couleur : tables.couleurs)
        rtf += "\\red" + QByteArray::number(couleur.red()) + "\\green" + QByteArray::number(couleur.green()) + "\\blue"
            + QByteArray::number(couleur.blue()) + ';';
    // The body's \pard and \plain words rely on the tables written above it.
    rtf += "}\r\n\\viewkind4\r\n" + corps + "}\r\n";
    return rtf;
}

void ecrireRtf(const QTextDocument& document, QIODevice& sortie)
{
    const QByteArray rtf = ecrireRtf(document);
    // A short write throws Erreur with the device's own message.
    if (sortie.write(rtf) != rtf.size())
        throw Erreur(QStringLiteral("Le texte RTF n'a pas pu être écrit : %1").arg(sortie.errorString()));
}

} // namespace velorin
