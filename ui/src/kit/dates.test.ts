import { afterEach, describe, expect, test, vi } from "vitest";

import { agoraLocal, diaAoMeioDia, duracaoEmTexto, formatarDataEHora, formatarDia, hojeLocal } from "./dates";

afterEach(() => {
  vi.useRealTimers();
});

describe("dias", () => {
  test.each([
    ["2024-02-30", "2024-02-30T12:00:00"], // only the form is checked
    ["2024-03-05", "2024-03-05T12:00:00"],
    ["2024-2-3", null],
    ["2024-03-05T10:00:00", null],
    [" 2024-03-05", null],
    ["２０２４-03-05", null],
    ["", null],
  ])("diaAoMeioDia(%j) = %j", (texto, esperado) => {
    expect(diaAoMeioDia(texto)).toBe(esperado);
  });

  test("formatarDia lê o dia ao meio-dia local, então o fuso não o troca pelo da véspera", () => {
    expect(new Date("2024-03-05").getDate()).toBe(4); // the trap, west of UTC
    expect(formatarDia("2024-03-05")).toBe("05/03/2024");
    expect(formatarDia("2024-12-31")).toBe("31/12/2024");
    expect(formatarDia("não é dia")).toBe("não é dia");
  });

  test("agoraLocal e hojeLocal usam a hora local, com zeros à esquerda", () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2024, 0, 5, 7, 8, 9));
    expect(agoraLocal()).toBe("2024-01-05T07:08:09");
    expect(hojeLocal()).toBe("2024-01-05");
    vi.setSystemTime(new Date(2024, 11, 31, 23, 59, 59)); // already 1 January in UTC
    expect(agoraLocal()).toBe("2024-12-31T23:59:59");
  });
});

describe("a hora fixa da janela nos testes de ponta a ponta", () => {
  const global = globalThis as unknown as { __quorlane?: object };
  afterEach(() => {
    delete global.__quorlane;
  });

  test("com a hora fixa do programa, a página usa a mesma", () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2024, 0, 5, 7, 8, 9));
    global.__quorlane = { chave: "k", automacao: true, agora: "2025-03-25T10:00:00" };
    expect(agoraLocal()).toBe("2025-03-25T10:00:00");
    expect(hojeLocal()).toBe("2025-03-25");
  });

  test.each([
    ["fora dos testes", { chave: "k", automacao: false, agora: "2025-03-25T10:00:00" }],
    ["sem hora fixa", { chave: "k", automacao: true, agora: null }],
    ["uma hora que não é hora", { chave: "k", automacao: true, agora: "amanhã" }],
  ])("%s, a página lê o próprio relógio", (_porque, canal) => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2024, 0, 5, 7, 8, 9));
    global.__quorlane = canal;
    expect(agoraLocal()).toBe("2024-01-05T07:08:09");
  });
});

describe("duracaoEmTexto", () => {
  test.each([
    [0, "00:00"],
    [59.9, "00:59"],
    [61, "01:01"],
    [3599, "59:59"],
    [3600, "1:00:00"],
    [36000 + 62, "10:01:02"],
  ])("%j s → %j", (segundos, esperado) => {
    expect(duracaoEmTexto(segundos)).toBe(esperado);
  });
});

test("data e hora de um registro", () => {
  expect(formatarDataEHora("2025-03-20T15:04:09")).toBe("20/03/2025 15:04");
  expect(formatarDataEHora("2025-03-20T08:00:00.250")).toBe("20/03/2025 08:00");
  expect(formatarDataEHora("2026-01-05T09:07:33")).toBe("05/01/2026 09:07");
});
