#pragma once

#include <QString>

namespace velorin {

struct ServicesDocuments;

// The variable fields of the mails' texts ("<#NOM#>", "<#DATEARR#>"…) and the address a mail goes to.
namespace variablesDocuments {

// Replaces the variable fields "<#CODE#>" of the text by the values of the reservation id
// (id > 0) or of the gift voucher -id. A value put in is never read again for tokens; an
// unknown code, or one without value for the record, is replaced by nothing, and an "<#"
// never closed takes the rest of the text as its token.
QString remplacer(const ServicesDocuments& dm, const QString& texte, int id);
// The mail address of the reservation's contact (id > 0) or of the donor of voucher -id;
// empty when the record or the contact is missing.
QString adresseMail(const ServicesDocuments& dm, int id);

} // namespace variablesDocuments
} // namespace velorin
