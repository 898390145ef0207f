#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;
class QTextDocument;

namespace velorin {

// Rich texts (RTF) of the short kind the documents hold: headers, footers, conditions, as
// written by WordPad, Word, LibreOffice or our own editor. What is kept: paragraphs, tabs,
// line breaks, bold, italic, underline, strike-out, fonts, sizes, colours, alignment, left,
// right and first-line indents, spacing before and after. Pictures, fields' instructions,
// style sheets, document information and unknown destinations are skipped, their text is
// never mixed into the body; table cells come as text (a tab between cells, a paragraph
// per row).

// True when the bytes begin like an RTF file ("{\rtf", after spaces).
bool estRtf(const QByteArray& octets);

// Replaces the content of document by the text of octets. Returns true when the whole text was
// read; otherwise false with a French reason in *erreur, and document keeps what could be read
// (nothing when octets are not RTF at all). Never loops or recurses without bound on damaged
// input: nesting, \binN lengths and numbers are bounded.
bool lireRtf(const QByteArray& octets, QTextDocument& document, QString* erreur = nullptr);

// The document as RTF: Windows-1252 with \'hh, \uN? for characters beyond the code page.
// The document's default font is font 0; a fragment without a font of its own takes it.
QByteArray ecrireRtf(const QTextDocument& document);

// Same, onto a device; throws Erreur when the device refuses the bytes.
void ecrireRtf(const QTextDocument& document, QIODevice& sortie);

} // namespace velorin
