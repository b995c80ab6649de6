#pragma once

// Registers the generic components' display classes, arrangements and data managers by name, and their
// caret manager with the engine. Safe to call more than once.
void RegisterComponentNames();
