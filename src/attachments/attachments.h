// Licence files and installers attached to a licence record: kept as plain
// copies in the folder "files" beside the open catalogue; the record stores the
// copy's bare file name.
#pragma once

#include <string>

enum class AttachmentKind { LicenceFile, Installer };

// The browse button: choose a file; its name goes into the name box and the
// record is marked changed. Nothing is copied until the record is saved.
void BrowseAttachment(AttachmentKind kind);
// The open button: opens the stored copy with its associated program.
void OpenAttachment(AttachmentKind kind);
// The remove button: after a question, deletes the copy and clears the name.
void RemoveAttachment(AttachmentKind kind);

// The attachment step of saving: copies the files chosen since the last save
// into the attachment folder (an existing copy of the same name is kept).
void StoreAttachments();
// Forgets files chosen but not saved (the pages were cleared or reloaded).
void ForgetChosenAttachments();
// Back to the state at program start: no remembered folders, nothing chosen.
void ResetAttachmentState();

// The attachment folder of the open catalogue, with a trailing separator.
std::string AttachmentFolder();
