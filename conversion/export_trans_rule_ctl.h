// The export conversion rules (section JWCADOUT of "sysdata\Xandrel.ini") as far as the run
// skeleton reads them: the settings-file path, the output range options and the background and
// colour options. The pen tables and their keys come with the rule dialogs.
#pragma once

#include <afx.h>

#include <cstdint>

class CExportTransRuleCtl : public CObject {
 public:
  ~CExportTransRuleCtl() override = default;

  void SetDefaults();  // the settings-file path
  void Load();         // defaults, then the keys of JWCADOUT when the settings file exists

  int GetUseActiveBinder() const { return m_useActiveBinder; }
  void SetUseActiveBinder(int value) { m_useActiveBinder = value; }
  int GetUseOutputRange() const { return m_useOutputRange; }
  void SetUseOutputRange(int value) { m_useOutputRange = value; }
  CString GetIniPath() const { return m_iniPath; }
  void SetIniPath(const CString& path) { m_iniPath = path; }  // for a settings file elsewhere
  CString GetIniDrive() const;
  int GetOutputInsideBlueFrame() const { return m_outputInsideBlueFrame; }
  int GetIsWhiteBgUsed() const { return m_isWhiteBgUsed; }
  int GetAutoConvertColor() const { return m_autoConvertColor; }

 private:
  int32_t m_useActiveBinder = 0;
  int32_t m_useOutputRange = 0;
  CString m_iniPath;
  int32_t m_outputInsideBlueFrame = 0;
  int32_t m_isWhiteBgUsed = 1;
  int32_t m_autoConvertColor = 1;
};
