#pragma once
// Removes the application TestApp() made, if any; for the test main only.

void RemoveTestApp();
