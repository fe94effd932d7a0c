#pragma once

#include "utilities/utilitiesdll/foundation/CVString.h"

// A value for an LDAP search filter, with "*", "(", ")" and "\" written as "\2a", "\28", "\29" and "\5c", so that
// it can only ever be compared.
CVString EscapeLdapFilterValue(const CVString& value);

// A distinguished name for an LDAP path, with "/" written as "\/", so that it cannot end the path early.
CVString EscapeLdapPathName(const CVString& name);
