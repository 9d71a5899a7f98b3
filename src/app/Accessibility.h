#pragma once

// Registers the accessible interfaces of our own widgets, before the first window is made.
void installAccessibleFactories();
