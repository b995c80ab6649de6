#pragma once

// Makes every name of the title's vocabulary known: the title's own table and the names of the classes the
// engine, the shell and the media store make.
void LinkRegisteredNames();
