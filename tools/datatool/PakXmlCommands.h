#pragma once

#include "Command.h"

namespace datatool {

// datatool pak-build DIR OUT: packs every regular file below DIR into the archive OUT.
int RunPakBuild(const CommandArgs& args);
// datatool pak-list PAK: one line per catalogue entry, KEY<TAB>SIZE<TAB>STORED-NAME.
int RunPakList(const CommandArgs& args);
// datatool pak-cat PAK PATH: the bytes of PATH as the archive layer serves them.
int RunPakCat(const CommandArgs& args);
// datatool xml-items FILE: every item of the XML reader as one JSON object per line.
int RunXmlItems(const CommandArgs& args);

} // namespace datatool
