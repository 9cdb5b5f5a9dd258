import { act, render } from "@testing-library/react";
import { expect, test } from "vitest";

import type { OQueFalta } from "../bridge/types";
import { instalarJanelaFalsa } from "../test_support/fake_window";
import { FaltaHoje } from "./FaltaHoje";

const item = (label: string, done: boolean, routine: boolean) => ({ key: label, label, done, detail: null, routine });

test.each<[string, OQueFalta, string | null, string | null]>([
  ["nada guardado hoje", { items: [], missing: ["Pesagem"], started: false }, null, null],
  ["tudo feito", { items: [item("Pesagem", true, true)], missing: [], started: true }, null, null],
  [
    "rotina e acompanhamento",
    {
      items: [item("Pesagem", false, true), item("Plano", false, true), item("Exame de sangue", false, false)],
      missing: ["Pesagem", "Plano"],
      started: true,
    },
    "Falta hoje: pesagem, plano",
    "Falta nesta consulta: Pesagem, Plano. Acompanhamento em atraso: Exame de sangue.",
  ],
  [
    "só a rotina",
    { items: [item("Fotos", false, true), item("Ultrassom", true, false)], missing: ["Fotos"], started: true },
    "Falta hoje: fotos",
    "Falta nesta consulta: Fotos.",
  ],
])("%s", async (_, resposta, texto, dica) => {
  instalarJanelaFalsa({ o_que_falta: () => resposta });
  render(<FaltaHoje nome="Ana" />);
  await act(async () => {});
  const selo = document.querySelector(".nota.falta-hoje");
  expect(selo?.textContent ?? null).toBe(texto);
  expect(selo?.getAttribute("title") ?? null).toBe(dica);
});
