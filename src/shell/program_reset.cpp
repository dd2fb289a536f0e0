/*
 * Calls each module's reset in turn and ends by clearing the sync step hook, so a later run in the
 * same process starts afresh.
 */
#include "shell/program_reset.h"

#include "attachments/attachments.h"
#include "base/app_context.h"
#include "catalogue/licence_list.h"
#include "protection/code_cipher.h"
#include "protection/login.h"
#include "protection/protection_stamp.h"
#include "sync/cloud_sync_window.h"

void ResetProgramState() {
    ResetAppContext();
    ResetCipherState();
    ResetListState();
    ResetAttachmentState();
    ResetLoginState();
    ForgetProtectionStamp();
    ResetCloudSyncSession();
    SetSyncStepHook({});
}
