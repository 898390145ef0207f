/*
 * Keeps connection passwords for one program folder, either in the desktop secret store through
 * libsecret or in an owner-only ini file under the user's settings folder. lire and ecrire both
 * try the store first, but only when a session bus seems present, and fall back to the file when
 * there is no bus or the store reports an error. Store entries are matched on two attributes: the
 * program folder's absolute path and the account. File entries use a key built from the account
 * and a hash of that same path. A successful store write erases the file copy, and a store read
 * that finds nothing moves any file copy into the store.
 */
#include "base/Secrets.h"

#include "base/FichierIni.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

// GLib names a structure member "signals", a word Qt's headers define.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace velorin {

namespace {

// Handed out by address to every libsecret call. Static storage keeps it alive, and it is built
// once, on first use.
const SecretSchema* schema()
{
    static const SecretSchema s = [] {
        SecretSchema schema{};
        schema.name = "fr.velorin.MotDePasse";
        schema.flags = SECRET_SCHEMA_NONE;
        // schema{} zero-fills the attribute array, so the entry after these two ends the list.
        // Every lookup, store and clear below must pass exactly these two names.
        schema.attributes[0] = {"programme", SECRET_SCHEMA_ATTRIBUTE_STRING};
        schema.attributes[1] = {"compte", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return schema;
    }();
    return &s;
}

// Without a session bus, asking for one would start a bus of its own, or wait: not even tried.
bool busDeSession()
{
    // Judged from the environment alone. A set address counts unless it starts with "disabled:";
    // otherwise the conventional socket $XDG_RUNTIME_DIR/bus must exist.
    const QByteArray adresse = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!adresse.isEmpty()) return !adresse.startsWith("disabled:");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(QString::fromLocal8Bit(runtime) + QStringLiteral("/bus"));
}

// The single ini section holding every account's secret in the fallback file, for all program
// folders alike.
const QString section = QStringLiteral("MotsDePasse");

} // namespace

namespace {
// Only read after reserverFichiersAuProprietaire has stored the real mask in it, because
// partagerFichiersCrees does nothing while masqueReserve is false.
mode_t masqueSysteme = S_IWGRP | S_IWOTH;
bool masqueReserve = false;
} // namespace

void reserverFichiersAuProprietaire()
{
    // umask returns the mask it replaces. Only the first reservation since the last sharing
    // records it, so a second call never saves the owner-only mask as the system's.
    const mode_t precedent = ::umask(S_IRWXG | S_IRWXO);
    if (!masqueReserve) masqueSysteme = precedent;
    masqueReserve = true;
}

void partagerFichiersCrees()
{
    // Calling this twice, or before any reservation, leaves the process mask alone.
    if (masqueReserve) ::umask(masqueSysteme);
    masqueReserve = false;
}

CoffreSecrets::CoffreSecrets(QString dossierProgramme)
    : dossierProgramme_(std::move(dossierProgramme))
{
}

QString CoffreSecrets::fichier()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("velorin/MotsDePasse.ini"));
}

QString CoffreSecrets::cleFichier(const QString& compte) const
{
    // Example: account "ParamMail" gives "ParamMail_" followed by the first 24 hex digits of the
    // SHA-256 of the folder's absolute UTF-8 path. Two program folders of one user therefore never
    // share an entry in the common file.
    const QByteArray programme = QDir(dossierProgramme_).absolutePath().toUtf8();
    return compte + QLatin1Char('_')
        + QString::fromLatin1(QCryptographicHash::hash(programme, QCryptographicHash::Sha256).toHex().left(24));
}

std::optional<QString> CoffreSecrets::lireFichier(const QString& compte) const
{
    // A missing file simply means no secret; it is not opened.
    if (!QFileInfo::exists(fichier())) return std::nullopt;
    FichierIni ini(fichier());
    const QString valeur = ini.lireTexte(section, cleFichier(compte));
    // An empty value counts as absent. This matches ecrireFichier, which erases the key rather
    // than store empty text.
    if (valeur.isEmpty()) return std::nullopt;
    return valeur;
}

bool CoffreSecrets::ecrireFichier(const QString& compte, const QString& secret)
{
    // Erasing a secret the file never held is a success that creates neither the folder nor the
    // file.
    if (secret.isEmpty() && !lireFichier(compte)) return true;
    const QString dossier = QFileInfo(fichier()).absolutePath();
    if (!QDir().mkpath(dossier)) return false;
    // The folder is narrowed to its owner even when it already existed; only mkpath's result
    // decides failure.
    QFile::setPermissions(dossier, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Created by its owner for its owner, before a word is written in it.
    if (!QFileInfo::exists(fichier())) {
        QFile vide(fichier());
        if (!vide.open(QIODevice::WriteOnly)) return false;
        vide.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    FichierIni ini(fichier());
    // The result of modifier is combined with the final permission change, so a write failure
    // still ends in narrowing the file before returning false.
    const bool ok = ini.modifier([&](FichierIni::Contenu& c) {
        if (secret.isEmpty())
            c.effacerCle(section, cleFichier(compte));
        else
            c.ecrire(section, cleFichier(compte), secret);
    });
    // Whatever the creation mask: its owner's only.
    return QFile::setPermissions(fichier(), QFileDevice::ReadOwner | QFileDevice::WriteOwner) && ok;
}

std::optional<QString> CoffreSecrets::lire(const QString& compte)
{
    // Reset first, so every path that does not get an answer from the store reports the file as
    // used.
    trousseau_ = false;
    const QByteArray programme = QDir(dossierProgramme_).absolutePath().toUtf8();
    const QByteArray cle = compte.toUtf8();
    if (busDeSession()) {
        GError* erreur = nullptr;
        // No error means the store answered, even if it holds nothing for this pair; a null value
        // then means absent.
        gchar* valeur = secret_password_lookup_sync(
            schema(), nullptr, &erreur, "programme", programme.constData(), "compte", cle.constData(), nullptr);
        if (!erreur) {
            trousseau_ = true;
            if (valeur) {
                const QString secret = QString::fromUtf8(valeur);
                // Freed with libsecret's own function, which clears the memory as well as
                // releasing it.
                secret_password_free(valeur);
                return secret;
            }
            // Kept in the file while no secret store answered: moved into it now.
            const std::optional<QString> ancien = lireFichier(compte);
            // ecrire stores it and, on success, empties the file entry; its result is not checked,
            // so the returned value is the file's either way. trousseau_ ends as that ecrire left
            // it.
            if (ancien) ecrire(compte, *ancien);
            return ancien;
        }
        // A failing store falls through to the file, with trousseau_ still false.
        g_error_free(erreur);
    }
    return lireFichier(compte);
}

bool CoffreSecrets::ecrire(const QString& compte, const QString& secret)
{
    trousseau_ = false;
    const QByteArray programme = QDir(dossierProgramme_).absolutePath().toUtf8();
    const QByteArray cle = compte.toUtf8();
    if (busDeSession()) {
        GError* erreur = nullptr;
        const QByteArray libelle = (QStringLiteral("Velorin : mot de passe ") + compte).toUtf8();
        const QByteArray valeur = secret.toUtf8();
        // Erasing counts as done when no error came back, even if the store held nothing to clear,
        // so an empty secret on a working store always leads to erasing the file copy.
        const gboolean ok = secret.isEmpty()
            ? (secret_password_clear_sync(
                   schema(), nullptr, &erreur, "programme", programme.constData(), "compte", cle.constData(), nullptr),
                erreur == nullptr)
            : secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, libelle.constData(), valeur.constData(),
                nullptr, &erreur, "programme", programme.constData(), "compte", cle.constData(), nullptr);
        // The error only needs freeing; ok alone decides between the store and the file.
        if (erreur) g_error_free(erreur);
        if (ok) {
            trousseau_ = true;
            // Nothing left behind in the file.
            return ecrireFichier(compte, QString());
        }
    }
    // Reached without a bus or after the store refused: the file keeps the secret, or loses its
    // entry when the secret is empty.
    return ecrireFichier(compte, secret);
}

} // namespace velorin
