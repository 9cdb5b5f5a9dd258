import { defineConfig } from "vitest/config";

// Days are read at 12:00 local time so that no time zone moves them; the
// tests run west of UTC, where a day read at midnight UTC would show the
// day before.
process.env.TZ = "America/Sao_Paulo";

export default defineConfig({
  test: {
    projects: [
      { test: { name: "ajudantes", include: ["src/**/*.test.ts"], environment: "node" } },
      {
        esbuild: { jsx: "automatic" },
        test: {
          name: "componentes",
          include: ["src/**/*.test.tsx"],
          environment: "jsdom",
          setupFiles: ["src/test_support/setup_dom.ts"],
          // A component test waits on the page's timers; a loaded machine
          // can take longer than the default 5 s without anything being wrong.
          testTimeout: 30000,
        },
      },
    ],
  },
});
