// Licence files and installers attached to a licence record: kept as plain
// copies in the folder "files" beside the open catalogue; the record stores the
// copy's bare file name.
#pragma once

#include <string>
#include <vector>

enum class AttachmentKind { LicenceFile, Installer };

// The browse button: choose a file; its name goes into the name box and the
// record is marked changed. Nothing is copied until the record is saved.
void BrowseAttachment(AttachmentKind kind);
// The open button: opens the stored copy with its associated program.
void OpenAttachment(AttachmentKind kind);
// The remove button: after a question, clears the name and then deletes the
// copy, unless another record names it too.
void RemoveAttachment(AttachmentKind kind);

// The names a record keeps for its two kinds of attachment.
struct AttachmentNames {
    std::string licence;
    std::string installer;
};

// The attachment step of saving, run before the record is written: copies the
// files chosen since the last save into the attachment folder. `names` holds the
// names the save would store and receives those the record is to keep: a copy
// whose name is taken by a different file is stored as "name (2).ext", the same
// file attached again keeps its copy, and a copy that fails (reported) leaves no
// file and gives the `previous` name back. Returns the copies newly made.
std::vector<std::string> StoreAttachments(AttachmentNames& names, const AttachmentNames& previous);
// The record could not be written: the copies StoreAttachments made go again.
void DiscardAttachmentCopies(const std::vector<std::string>& made);
// Forgets files chosen but not saved (the pages were cleared or reloaded).
void ForgetChosenAttachments();
// Back to the state at program start: no remembered folders, nothing chosen.
void ResetAttachmentState();

// The attachment folder of the open catalogue, with a trailing separator.
std::string AttachmentFolder();
