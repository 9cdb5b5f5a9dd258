import { cleanup, configure } from "@testing-library/react";
import { afterEach, vi } from "vitest";

import { removerJanelaFalsa } from "./fake_window";

// findBy… and waitFor wait for a condition, never for a time: on a machine
// loaded by other work the page's answers can take longer than the default
// second to be drawn, and nothing is wrong then.
configure({ asyncUtilTimeout: 10000 });

afterEach(() => {
  cleanup();
  removerJanelaFalsa();
  vi.useRealTimers();
});
