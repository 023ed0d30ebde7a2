#pragma once

#include <QString>

// The program's folders below the user's base folders, as the XDG rules
// name them: the variable's folder when it is set to an absolute path, its
// default below the home folder otherwise; "quillmoor" in it. None is
// created here.
QString ProgramConfigFolder(); // $XDG_CONFIG_HOME/quillmoor, ~/.config/quillmoor
QString ProgramStateFolder();  // $XDG_STATE_HOME/quillmoor, ~/.local/state/quillmoor
QString ProgramCacheFolder();  // $XDG_CACHE_HOME/quillmoor, ~/.cache/quillmoor
