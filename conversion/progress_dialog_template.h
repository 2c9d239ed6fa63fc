// Dialog template 3000 of the progress dialog: its id, its control ids and its registration.
#pragma once

#include <windows.h>

constexpr UINT kProgressDialogTemplate = 3000;

// Controls of template 3000.
constexpr int kIdcErrorList = 1004;
constexpr int kIdcSkip = 1002;
constexpr int kIdcSaveLog = 1003;
constexpr int kIdcPercent = 1168;
constexpr int kIdcBar = 1169;
constexpr int kIdcFileText = 1170;

// Registers template 3000 (Japanese) in a module.
void ConvRegisterProgressTemplate(HMODULE module);
