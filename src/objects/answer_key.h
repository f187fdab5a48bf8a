// The answer to a question of the object commands (overwrite, duplicates,
// the right file): one key, upper-cased.
#pragma once

int answer_key();
