// Files and folders that may hold codes or the catalogue, written so that
// another user of a shared folder can neither read them nor redirect them:
// a file is written to a new temporary with an unpredictable name beside its
// target (created exclusively, so a link planted there is never followed),
// readable by the user alone, flushed to the disk and then renamed into place,
// so the target is either the old file or the whole new one.
#pragma once

#include <string>
#include <string_view>

// One file being written. Open() creates the temporary; Commit() puts it in
// place of the target. A writer that is destroyed without a Commit() removes
// its temporary, so a failed write leaves the target as it was.
class SafeFileWriter {
  public:
    explicit SafeFileWriter(std::string target);
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // The temporary's name: prefix + six random characters + suffix, beside the
    // target, instead of "." + the target's name + "." + six random characters
    // (for a folder that recognises its own temporaries).
    void UseTemporaryName(std::string prefix, std::string suffix);
    // Creates the temporary beside the target, mode 0600; false with Error()
    // set when it cannot be created.
    bool Open();
    bool Write(std::string_view bytes);
    // Gives the new file the mode of the file it replaces instead of 0600 (a
    // mode the user chose for a file of their own), never more than 0666.
    void KeepModeOf(const std::string& existingFile);
    // Flushes, renames over the target (a link at the target is replaced, not
    // followed) and flushes the folder's list of names.
    bool Commit();
    // Removes the temporary; the target is untouched.
    void Abandon();

    const std::string& Target() const { return target_; }
    const std::string& TemporaryPath() const { return temporary_; }
    // Why the last step failed, in the system's words ("No space left on device").
    const std::string& Error() const { return error_; }
    // The system's error number behind Error(), or 0.
    int ErrorNumber() const { return errorNumber_; }

  private:
    bool Fail(int errorNumber);

    std::string target_;
    std::string temporary_;
    std::string prefix_;
    std::string suffix_;
    std::string error_;
    int errorNumber_ = 0;
    int descriptor_ = -1;
    int mode_ = 0600;
};

// The whole contents written to the target through a SafeFileWriter; on failure
// false, with the reason in *error when given.
bool WriteFileSafely(const std::string& target, std::string_view contents,
                     std::string* error = nullptr);

// A copy of source written to the target through a SafeFileWriter (mode 0600).
// A source that is not a regular file is refused.
bool CopyFileSafely(const std::string& source, const std::string& target,
                    std::string* error = nullptr);

// The text added at the end of the file, which is created readable by the user
// alone when missing; a link at the name is not followed. False on failure.
bool AppendToFilePrivately(const std::string& path, std::string_view text);

// The folder made when missing, mode 0700 (one level; its parent must exist).
// An existing folder is accepted as it is; a link or any other kind of file at
// the name is refused. False with the reason in *error when given.
bool EnsurePrivateFolder(const std::string& path, std::string* error = nullptr);

// Every missing folder of the path made, each 0700.
bool EnsurePrivateFolders(const std::string& path, std::string* error = nullptr);

// A folder made new, mode 0700; false when anything (a folder, a file, a
// link) already has the name, so nothing planted there is written into.
bool CreateNewPrivateFolder(const std::string& path, std::string* error = nullptr);

// The system's words for an error number.
std::string SystemErrorText(int errorNumber);
