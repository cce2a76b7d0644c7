/*
 * Defines the constructor and destructor here, where the included headers complete the types that
 * the unique_ptr members must be able to delete.
 */
#include "shell/programparts.h"

#include "sync/passwordstore.h"

#include "dictionary/dictionary.h"
#include "net/announcement.h"
#include "net/connectionlayer.h"
#include "net/httpfetch.h"
#include "shell/appearance.h"
#include "shell/exportdialog.h"
#include "shell/updatedialogs.h"
#include "shell/usermessages.h"
#include "speech/speaker.h"
#include "vocabulary/vocabularysession.h"
#include "web/webparts.h"

namespace kzw {

ProgramParts::ProgramParts() = default;
ProgramParts::~ProgramParts() = default;

} // namespace kzw
