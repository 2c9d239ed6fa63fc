// The import conversion rules (section JWCADIN of "sysdata\Xandrel.ini") as far as the run
// skeleton reads them: the settings-file path, the ask-on-every-error rule, the auxiliary-line
// flags and the JW-to-host layer map. The pen tables and their keys come with the rule dialogs.
#pragma once

#include <afx.h>

#include <array>
#include <cstdint>

class CImportTransRuleCtl : public CObject {
 public:
  CImportTransRuleCtl()
  {
      for (size_t i = 0; i < m_layerMap.size(); ++i) {
          m_layerMap[i] = static_cast<uint16_t>(i);
      }
  }
  ~CImportTransRuleCtl() override = default;

  void SetDefaults();  // use-active-binder 1 and the settings-file path; the rules stay
  void Load();         // defaults, then the keys of JWCADIN when the settings file exists
  void Reset(int allPages, int page, CObject* pageWindow);

  int GetUseActiveBinder() const { return m_useActiveBinder; }
  void SetUseActiveBinder(int value) { m_useActiveBinder = value; }
  CString GetIniPath() const { return m_iniPath; }
  void SetIniPath(const CString& path) { m_iniPath = path; }  // for a settings file elsewhere
  CString GetIniDrive() const;
  int GetAlwaysAskHowToProc() const { return m_alwaysAsk; }
  void SetAlwaysAskHowToProc(int value) { m_alwaysAsk = value; }
  int GetJwcSubLine() const { return m_jwcSubLine; }
  int GetJwwSubLine() const { return m_jwwSubLine; }
  int GetHostLayer(int jwLayer) const;  // 0 outside 0 .. 255

 private:
  int32_t m_useActiveBinder = 1;
  CString m_iniPath;
  int32_t m_alwaysAsk = 0;
  int32_t m_jwcSubLine = 1;
  int32_t m_jwwSubLine = 1;
  std::array<uint16_t, 256> m_layerMap{};
};

// The settings-file path of the rules: the plug-in module's path in lower case with
// "xandrel.dll" replaced by "sysdata\Xandrel.ini" (shared by both rule objects).
CString ConvBuildRuleIniPath();
// The first two characters of a settings-file path (its drive, "C:"); empty when shorter.
CString ConvIniDrive(const CString& iniPath);
