/*
 * Gives GoogleTest a printer for TBookFacts that writes each non-empty field as name="value", so a
 * failed comparison shows the fields that differ.
 */
#pragma once

#include "bookdata/book_facts.h"

#include <ostream>

// Facts that differ are told field by field, not as bytes.
inline void PrintTo(const TBookFacts& facts, std::ostream* out)
{
    *out << '{';
    const char* separator = "";
    // Pairs each field name with a pointer to its value, so every field, CoverSource included, is
    // read as the same string type.
    for (const auto& [name, value] :
         {std::pair{"Title", &facts.Title}, {"Amount", &facts.Amount}, {"PublicationDate", &facts.PublicationDate},
          {"DetailPageUrl", &facts.DetailPageUrl}, {"Author", &facts.Author}, {"Publisher", &facts.Publisher},
          {"Volume", &facts.Volume}, {"Edition", &facts.Edition}, {"Series", &facts.Series},
          {"CoverUrl", &facts.CoverUrl}, {"CoverSource", &facts.CoverSource}}) {
        if (!value->isEmpty()) {
            *out << separator << name << "=\"" << value->toStdString() << '"';
            // The separator is set only after a field is printed, so empty fields add no stray
            // commas.
            separator = ", ";
        }
    }
    *out << '}';
}
