#pragma once
// What a run of the main program leaves behind when it is killed, and the sweep at the next start
// that removes it. Decrypted copies of attachments live in a folder of the run in the temporary
// folder, named with the run's process id; the lock beside the database and the socket in the
// user's socket folder are taken over (and so replaced) by the next run that claims the folder.
// Only this user's own leftovers of runs that no longer run are ever removed.

#include <QString>

namespace vlm {

// The template (for QTemporaryDir) of the folder that holds this run's decrypted attachment
// copies: velmora-attachments-<process id>-XXXXXX in the temporary folder.
QString attachmentCopiesTemplate();

// Removes the attachment copy folders of runs that no longer run: folders (no links) of this
// user in the temporary folder, named as attachmentCopiesTemplate() names them, whose process
// is gone. The number of folders removed.
int sweepAttachmentCopies();

} // namespace vlm
