#pragma once

// Keeps the title's name table in a program that links the title library.
void LinkRegisteredNames();
