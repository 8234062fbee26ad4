#pragma once

class TKeysToolCore;

// Logs the keys-tool core in without its window, as the window would at start-up: the account
// (company, user, default e-mail) the keys tool window saved in its section, the password from
// the credentials file, no key-generator listener. Whether it worked is core.Connected(); the
// core's statusChanged and log tell why not.
void LogInWithSavedAccount(TKeysToolCore& core);
