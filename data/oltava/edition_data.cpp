/*
 * Defines Game B's edition record, filled by position like Game A's but with the first flag true
 * and its own strings and numbers.
 */
#include "engine/edition.h"
#include "engine/edition_hooks.h"
#include "engine/edition_roles.h"
#include "engine/interface_tables.h"

const EditionData kOltavaEdition = {
    true,
    u"OltavaQuessitWindowClass",
    u"The Vorl Oltava Quessit - v%s",
    u"1.1.104",
    u"TheVorlOltavaQuessit",
    150,
    28,
    351,
    8,
    12,
    13,
    8,
    13,
    &kOltavaInterfaceTables,
    &kOltavaRoles,
    &kOltavaHooks,
};
