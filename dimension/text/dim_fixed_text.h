// The fixed-width text of the records stored on dimension entities: fields written one after
// another without separators, doubles as "%0.Nf" and integers as "%Nd" cut to N characters, texts
// blank-padded; readers take fixed character ranges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Appends the field to `text`.
void DimFormatFixedDouble(std::string& text, double value, int width);
void DimFormatFixedInt(std::string& text, int64_t value, int width);
void DimFormatFixedText(std::string& text, const char* value, int width);

// Characters [from, to) of the data (to below 0: up to the end), clipped to the data.
double DimParseFixedDouble(const std::string& data, size_t from, long to);
int32_t DimParseFixedInt(const std::string& data, size_t from, long to);
// The piece without any blank.
std::string DimParseFixedText(const std::string& data, size_t from, long to);
