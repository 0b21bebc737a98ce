/*
 * Defines Game A's edition record by position: a flag, window class, title with a %s slot, version
 * string, name, settings numbers, then pointers to its interface, role and hook tables.
 */
#include "engine/edition.h"
#include "engine/edition_hooks.h"
#include "engine/edition_roles.h"
#include "engine/interface_tables.h"

const EditionData kBrakmereEdition = {
    false,
    u"BrakmereQuessitWindowClass",
    u"The Vorl Brakmere Quessit - v%s",
    u"1.0.106",
    u"TheVorlBrakmereQuessit",
    200,
    31,
    259,
    10,
    10,
    11,
    6,
    13,
    &kBrakmereInterfaceTables,
    &kBrakmereRoles,
    &kBrakmereHooks,
};
