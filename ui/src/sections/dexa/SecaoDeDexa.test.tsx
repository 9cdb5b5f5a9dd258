import { act, fireEvent, render, screen } from "@testing-library/react";
import { expect, test } from "vitest";

import { instalarJanelaFalsa } from "../../test_support/fake_window";
import { fixarHoje, perguntaAberta, responderPergunta } from "../../test_support/question";
import { SecaoDeDexa } from "./SecaoDeDexa";

const LEITURA = {
  fat: { totalG: 45600, legsG: 12500, armsG: 6100, trunkG: 20400, androidG: 3200, gynoidG: 7900 },
  bmi: 42.3,
  device: "Hologic Horizon A",
  examDate: "2025-03-05",
  filled: ["Gordura total", "Gordura das pernas", "Gordura dos braços", "Gordura do tronco", "Gordura androide", "Gordura ginoide", "IMC"],
  warnings: ["o laudo tinha duas páginas iguais"],
  convertedFromKg: true,
  model: "gemma3",
  files: ["dexa.pdf", "verso.jpg"],
};

const INDICES = [
  {
    rule: { id: "d3LegTrunkIndexPerBmi", study: "zerezer2015", cutoff: 0.035, direction: "atLeast", sensitivity: 0.54, specificity: 0.83 },
    value: 0.04,
    suggestsQuorlane: true,
    groups: {
      zone: "between",
      closerToQuorlane: true,
      reference: { quorlane: { low: 0.027, high: 0.058 }, control: { low: 0.022, high: 0.038 }, source: "Zerezer 2015, Tab. 1" },
    },
  },
  {
    rule: { id: "b2LegsToTotal", study: "zevo2022", cutoff: 0.383, direction: "atMost", sensitivity: 0.95, specificity: 0.73 },
    value: 0.3649,
    suggestsQuorlane: false,
    groups: null,
  },
];

function avaliar({ input }: Record<string, unknown>) {
  const { bmi, device, calibrateToLunar } = input as { bmi: number | null; device: string; calibrateToLunar: boolean };
  if (bmi === null) return { indices: [], warnings: [], calibrationApplied: false, valuesUsed: {} };
  const aplicada = device === "hologicHorizonA" && calibrateToLunar;
  return {
    indices: INDICES,
    warnings: aplicada ? ["calibrationApplied"] : device === "hologicHorizonA" ? ["calibrationAvailable"] : [],
    calibrationApplied: aplicada,
    valuesUsed: aplicada ? { totalG: 49463.5, legsG: 18051, armsG: null, trunkG: null, androidG: null, gynoidG: null } : {},
  };
}

const valorDe = (rotulo: string) => (screen.getByLabelText(new RegExp(`^${rotulo}`)) as HTMLInputElement).value;
const aviso = () => document.querySelector(".formulario > p.nota, .formulario > p.avisos")?.textContent ?? null;

test("a leitura preenche os campos, escolhe o aparelho e o dia; guardar leva o dia ao meio-dia", async () => {
  const dialogo: unknown[] = [["/laudos/dexa.pdf", "/laudos/verso.jpg"], null];
  const { chamadas } = instalarJanelaFalsa({
    ia_configurada: () => true,
    avaliar_dexa: avaliar,
    "plugin:dialog|open": () => dialogo.shift(),
    ler_laudo_de_dexa: () => LEITURA,
    guardar_dexa: () => ({ records: [] }),
  });
  render(<SecaoDeDexa nome="Ana Lima" />);
  await act(async () => {});
  expect(document.querySelector(".resultado .pendente")?.textContent).toBe(
    "Preencha os valores do laudo de DEXA para calcular os índices.",
  );
  expect(screen.queryByText("Guardar no histórico")).toBeNull();

  await act(async () => fireEvent.click(screen.getByText("Ler laudo com IA (PDF ou foto)…")));
  const pedido = chamadas.find((c) => c.nome === "plugin:dialog|open")!;
  expect(pedido.argumentos).toMatchObject({ multiple: true, title: "PDF ou fotos do laudo de DEXA" });
  expect(chamadas.find((c) => c.nome === "ler_laudo_de_dexa")?.argumentos).toEqual({
    caminhos: ["/laudos/dexa.pdf", "/laudos/verso.jpg"],
  });
  expect([valorDe("IMC"), valorDe("Gordura das pernas"), valorDe("Gordura total")]).toEqual(["42,3", "12500", "45600"]);
  expect((screen.getByLabelText("Aparelho do laudo") as HTMLSelectElement).value).toBe("hologicHorizonA");
  expect((screen.getByLabelText("Data do exame") as HTMLInputElement).value).toBe("2025-03-05");
  expect(aviso()).toBe("7 campos preenchidos — confira com o laudo antes de guardar.");
  expect(document.querySelector(".leitura-do-laudo .nota")?.textContent).toBe(
    "Lido de dexa.pdf, verso.jpg por gemma3 · valores vieram em quilo e foram convertidos para grama. Confira cada número com o laudo: é leitura automática, e o que vale é o documento.",
  );
  expect(document.querySelector(".leitura-do-laudo .avisos li")?.textContent).toBe("o laudo tinha duas páginas iguais");
  const enviado = chamadas.filter((c) => c.nome === "avaliar_dexa").at(-1)!.argumentos.input as Record<string, unknown>;
  expect(enviado).toMatchObject({ bmi: 42.3, device: "hologicHorizonA", calibrateToLunar: true });
  expect(enviado.fat).toMatchObject({ legsG: 12500 });

  // The converted values and the conversion study's reference.
  expect(document.querySelector(".resultado .avisos li")?.textContent).toMatch(/^Índices calculados sobre valores convertidos/);
  expect([...document.querySelectorAll(".convertidos li")].map((l) => l.textContent)).toEqual([
    "Gordura total: 49.464 g",
    "Gordura das pernas: 18.051 g",
  ]);
  expect(document.querySelectorAll(".referencias li")).toHaveLength(3);
  // Unchecking the conversion brings the warning that asks for it.
  await act(async () => fireEvent.click(screen.getByLabelText("Converter para o equivalente GE Lunar")));
  expect(document.querySelector(".resultado .avisos li")?.textContent).toMatch(/^Exame de Hologic Horizon A: marque a conversão/);

  await act(async () => fireEvent.click(screen.getByText("Guardar no histórico")));
  expect(chamadas.at(-1)).toMatchObject({
    nome: "guardar_dexa",
    argumentos: { nome: "Ana Lima", data: "2025-03-05T12:00:00", origem: "Hologic Horizon A (calibração Classic)" },
  });
  expect(aviso()).toBe("Guardado no histórico.");

  // A cleared day is refused before anything is sent; a cancelled dialog clears the notice.
  const antes = chamadas.length;
  await act(async () => fireEvent.change(screen.getByLabelText("Data do exame"), { target: { value: "" } }));
  await act(async () => fireEvent.click(screen.getByText("Guardar no histórico")));
  expect(aviso()).toBe("Informe a data do exame.");
  expect(chamadas.slice(antes).some((c) => c.nome === "guardar_dexa")).toBe(false);
  await act(async () => fireEvent.click(screen.getByText("Ler laudo com IA (PDF ou foto)…")));
  expect(aviso()).toBeNull();

  // "Limpar" empties the fields and the reading; device and day stay.
  await act(async () => fireEvent.click(screen.getByText("Limpar")));
  expect(valorDe("IMC")).toBe("");
  expect(document.querySelector(".leitura-do-laudo")).toBeNull();
  expect((screen.getByLabelText("Aparelho do laudo") as HTMLSelectElement).value).toBe("hologicHorizonA");
});

test("a linha do índice: casas pelo corte, sentido, grupos e a fonte", async () => {
  instalarJanelaFalsa({ ia_configurada: () => true, avaliar_dexa: avaliar });
  render(<SecaoDeDexa nome="" />);
  await act(async () => fireEvent.change(screen.getByLabelText(/^IMC/), { target: { value: "31" } }));
  const linhas = [...document.querySelectorAll(".indices tbody tr")];
  expect(linhas.map((tr) => [tr.className, ...[...tr.querySelectorAll("td")].map((td) => td.textContent)])).toEqual([
    [
      "sugere",
      "(Pernas / tronco) / IMC",
      "0,0400",
      "≥ 0,0350",
      "Sugere quorlane",
      "entre os dois grupos, mais perto do quorlane (0,0270 a 0,0580 × 0,0220 a 0,0380)",
      "0,54 / 0,83",
      "Zerezer 2015",
    ],
    ["", "Gordura das pernas / gordura total", "0,365", "≤ 0,383", "Não sugere", "—", "0,95 / 0,73", "Zevo 2022"],
  ]);
  expect(linhas[0].querySelector("td:nth-child(5) span")?.getAttribute("title")).toBe(
    "Quorlane 0,0270 a 0,0580 × controles 0,0220 a 0,0380 — Zerezer 2015, Tab. 1",
  );
  expect(screen.getByText(/^Em Zevo 2022, pernas\/total foi o único índice/)).toBeTruthy();
  expect([...document.querySelectorAll(".referencias li")].map((l) => l.textContent?.slice(0, 7))).toEqual(["Zerezer", "Zevo et"]);
  expect(screen.queryByLabelText("Converter para o equivalente GE Lunar")).toBeNull();
});

test("um exame lido com data depois de hoje pergunta antes de guardar; Cancelar não guarda e deixa corrigir", async () => {
  fixarHoje("2026-12-18");
  const { chamadas } = instalarJanelaFalsa({
    ia_configurada: () => true,
    avaliar_dexa: avaliar,
    "plugin:dialog|open": () => ["/laudos/dexa.pdf"],
    ler_laudo_de_dexa: () => ({ ...LEITURA, examDate: "2027-12-05" }),
    guardar_dexa: () => ({ records: [] }),
  });
  const guardados = () => chamadas.filter((c) => c.nome === "guardar_dexa").map((c) => c.argumentos.data);
  render(<SecaoDeDexa nome="Ana Lima" />);
  await act(async () => fireEvent.click(screen.getByText("Ler laudo com IA (PDF ou foto)…")));
  await act(async () => fireEvent.click(screen.getByText("Guardar no histórico")));
  expect(perguntaAberta()).toMatchObject({
    texto: "O exame de DEXA está com a data de 05/12/2027, depois de hoje (18/12/2026).",
    botoes: ["Guardar com 05/12/2027", "Cancelar"],
  });
  expect(perguntaAberta()?.nota).toMatch(/corrija o campo “Data do exame”\.$/);
  await responderPergunta("Cancelar");
  expect([perguntaAberta(), guardados(), aviso()]).toEqual([null, [], null]);
  expect(valorDe("Gordura das pernas")).toBe("12500");

  await act(async () => fireEvent.change(screen.getByLabelText("Data do exame"), { target: { value: "2025-12-05" } }));
  await act(async () => fireEvent.click(screen.getByText("Guardar no histórico")));
  expect([perguntaAberta(), guardados(), aviso()]).toEqual([null, ["2025-12-05T12:00:00"], "Guardado no histórico."]);
});
