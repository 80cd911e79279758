/*
 * Declares walk, which returns 12, parsed from text by number_of.
 */
#pragma once
namespace demo {
int walk();
}
