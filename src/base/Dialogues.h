#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

namespace velorin {

// A mail the owner reads and may change before it leaves through the mail account.
struct BrouillonMail {
    QString a;
    QString copie;
    QString objet;
    QString corps;
    QString pieceJointe; // the name of the attached file, shown only; empty: none
};

// Every message box, question and file or folder choice of the program goes through
// this interface. The program installs the Qt implementation; tests install a scripted one.
class Dialogues {
public:
    enum class Reponse { Oui, Non, Annuler };

    virtual ~Dialogues() = default;

    virtual void information(const QString& texte) = 0;
    virtual void avertissement(const QString& texte) = 0;
    virtual void erreur(const QString& texte) = 0;
    // Yes/No confirmation: true for Yes.
    virtual bool question(const QString& texte) = 0;
    // Yes/No confirmation whose default answer (Enter) is No: a Yes that cannot be taken back
    // is never given by a blind Enter.
    virtual bool questionNonParDefaut(const QString& texte) { return question(texte); }
    // Yes/No/Cancel confirmation.
    virtual Reponse questionAnnulable(const QString& texte) = 0;
    // Folder chooser; empty when the user cancelled.
    virtual QString choisirDossier(const QString& invite, const QString& depart) = 0;
    // File choosers; filtre uses Qt's "Description (*.ext)" form. Empty when cancelled.
    virtual QString choisirFichierAOuvrir(const QString& titre, const QString& depart, const QString& filtre) = 0;
    virtual QString choisirFichierAEnregistrer(const QString& titre, const QString& depart, const QString& filtre) = 0;
    // Colour chooser among all 24-bit colours, opened at depart; an invalid colour when the
    // user cancelled. Dialogs without a colour chooser answer "cancelled".
    virtual QColor choisirCouleur(const QColor& depart)
    {
        Q_UNUSED(depart);
        return {};
    }
    // The compose box of a mail sent through the account: recipient, copy, subject and text,
    // editable; false when the owner cancels. Dialogs without one answer "cancelled".
    virtual bool composerMail(BrouillonMail& brouillon)
    {
        Q_UNUSED(brouillon);
        return false;
    }
    // A choice among lines, the first one selected, validated by a button captioned valider:
    // the index chosen, -1 when cancelled. Dialogs without a list answer "cancelled".
    virtual int choisirDansListe(const QString& texte, const QStringList& lignes, const QString& valider)
    {
        Q_UNUSED(texte);
        Q_UNUSED(lignes);
        Q_UNUSED(valider);
        return -1;
    }
};

} // namespace velorin
