import { cleanup } from "@testing-library/react";
import { afterEach, vi } from "vitest";

import { removerJanelaFalsa } from "./fake_window";

afterEach(() => {
  cleanup();
  removerJanelaFalsa();
  vi.useRealTimers();
});
