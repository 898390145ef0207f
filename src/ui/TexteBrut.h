#pragma once

#include <QString>

namespace velorin {

// A tooltip showing texte as it is, whatever it holds: Qt draws a text that looks like HTML as
// HTML, and text from outside (a platform's event) must not draw links or colours.
inline QString infobulleTexte(const QString& texte)
{
    if (texte.isEmpty()) return {};
    return QStringLiteral("<p style='white-space:pre-wrap'>") + texte.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace velorin
