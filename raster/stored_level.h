#pragma once
// The level of a stored image or group record, shared by the readers of both.

#include "elements/format_level.h"
#include "platform/types.h"

// The level to read a record with, from its archive schema and the level the
// element had: -1 keeps it, schema 0 marks the rest of the file as old, and
// 103 read into a level-104 element stays 103 only when asked to.
inline int LevelFromSchema(UINT schema, int current)
{
    if (schema == static_cast<UINT>(-1)) return current;
    schema &= 0xFFFF;
    if (g_oldFileFlag) return 0;
    if (schema == 0) {
        g_oldFileFlag = true;
        return 0;
    }
    if (g_importLevelFlag) return static_cast<int>(schema);
    if (schema == 103 && current == 104) return (g_keep103Flag || g_formatLevel == 103) ? 103 : 104;
    return static_cast<int>(schema);
}
