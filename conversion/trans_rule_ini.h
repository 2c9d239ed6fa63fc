// Reading and writing the numbered and plain keys of a rule section of the settings file, and
// the rounding that turns millimetre values into the whole hundredths stored there.
#pragma once

#include <afx.h>

// floor((x + 5 x 10^-n) x 10^(n-1)): n = 3 turns millimetres into whole 1/100 mm, n = 1 rounds
// to the nearest integer; halves go up. Not a number gives 0, and a result beyond an int the
// int's nearer end.
int ConvRoundDecimals(double x, int n);

class TransRuleIni {
public:
    TransRuleIni(const char* section, const CString& path) : m_section(section), m_path(path) {}

    int Read(const char* key, int fallback) const;
    int ReadNumbered(const char* format, int n, int fallback) const;  // key "format" with n
    // As ReadNumbered, but a value beyond an int is taken at the int's nearer end, where
    // ReadNumbered keeps its low 32 bits as GetPrivateProfileInt does.
    int ReadNumberedSaturated(const char* format, int n, int fallback) const;
    CString ReadText(const char* key, const CString& fallback, int size) const;
    void Write(const char* key, int value) const;  // decimal text; failures ignored
    void WriteNumbered(const char* format, int n, int value) const;
    void WriteText(const char* key, const CString& value) const;
    void WriteMm(const char* key, double value) const { Write(key, ConvRoundDecimals(value, 3)); }
    void WriteNumberedMm(const char* format, int n, double value) const {
        WriteNumbered(format, n, ConvRoundDecimals(value, 3));
    }

private:
    const char* m_section;
    CString m_path;
};
