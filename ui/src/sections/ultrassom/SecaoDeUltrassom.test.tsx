import { act, fireEvent, render, screen } from "@testing-library/react";
import { expect, test } from "vitest";

import { instalarJanelaFalsa } from "../../test_support/fake_window";
import { SecaoDeUltrassom } from "./SecaoDeUltrassom";

const REGRA = { site: "pretibial", cutoffMm: 11.5, sensitivity: [0.77, 0.79], specificity: [0.92, 0.96], auc: [0.91, 0.91] };
const GRUPOS = {
  zone: "between",
  closerToQuorlane: false,
  reference: { quorlane: { low: 16.17, high: 16.5 }, control: { low: 8.3, high: 8.45 }, source: "Dravell 2021, Tab. 2" },
};

// Pretibial sides only, on either side of the cut-off when both are typed.
function avaliar({ medidas }: Record<string, unknown>) {
  const m = medidas as Record<string, number | null>;
  const lados = (["right", "left"] as const).filter((l) => m[l === "right" ? "pretibialRightMm" : "pretibialLeftMm"] != null);
  const espessura = (l: string) => m[l === "right" ? "pretibialRightMm" : "pretibialLeftMm"]!;
  const ambos = lados.length === 2;
  return {
    measurements: lados.map((side) => ({
      site: "pretibial",
      side,
      thicknessMm: espessura(side),
      rule: REGRA,
      aboveCutoff: espessura(side) > 11.5,
      groups: side === "right" ? GRUPOS : null,
    })),
    pretibialMeanMm: ambos ? (espessura("right") + espessura("left")) / 2 : null,
    pretibialAboveCutoff: false,
    pretibialDifferenceMm: ambos ? Math.abs(espessura("right") - espessura("left")) : null,
    asymmetry: ambos
      ? [{ site: "pretibial", asymmetry: { difference: 1.5, percent: 13.64, larger: "right", level: "relevant" }, cutoffDiscordant: true }]
      : [],
  };
}

const celulas = (css: string) =>
  [...document.querySelectorAll(css)].map((tr) => [...tr.querySelectorAll("td")].map((td) => td.textContent));

test("cortes de fábrica antes de digitar; um lado só não dá a média", async () => {
  instalarJanelaFalsa({ ia_configurada: () => true, avaliar_ultrassom: avaliar });
  render(<SecaoDeUltrassom nome="Ana" />);
  await act(async () => {});
  expect(celulas(".sitios tbody tr").map((l) => l[3])).toEqual(["11,7 mm", "17,9 mm", "8,4 mm"]);
  expect(document.querySelector(".pendente")?.textContent).toBe(
    "Informe pelo menos uma espessura. O ponto pré-tibial, nos dois lados, é o que mais pesa.",
  );
  expect(screen.queryByText("Guardar no histórico")).toBeNull();
  expect(document.querySelector(".sitios td")?.getAttribute("title")).toBe(
    "Melhor preditor isolado. Terço médio da face anterior da perna, sobre a tíbia.",
  );

  const [direita] = document.querySelectorAll(".sitios input");
  await act(async () => fireEvent.change(direita, { target: { value: "12,5" } }));
  expect(document.querySelector(".linha-laudo")).toBeNull();
  expect(celulas(".segmentos tbody tr")).toEqual([
    [
      "Pré-tibial",
      "Direita",
      "12,5 mm",
      "11,5 mm",
      "Acima do corte",
      "entre os dois grupos, mais perto dos controles (16,2 a 16,5 × 8,3 a 8,5 mm)",
    ],
  ]);
  // The evaluation's cut-off replaces the built-in one.
  expect(celulas(".sitios tbody tr")[0][3]).toBe("11,5 mm");
});

test("lados discordantes, o grau NKVT com a referência de 2025 e a guarda", async () => {
  const { chamadas } = instalarJanelaFalsa({
    ia_configurada: () => true,
    avaliar_ultrassom: avaliar,
    guardar_ultrassom: () => ({ records: [] }),
  });
  render(<SecaoDeUltrassom nome="Ana" />);
  const [direita, esquerda] = document.querySelectorAll(".sitios input");
  await act(async () => fireEvent.change(direita, { target: { value: "12,5" } }));
  await act(async () => fireEvent.change(esquerda, { target: { value: "11" } }));

  expect(document.querySelector(".linha-laudo .valor")?.textContent).toBe("11,8 mm");
  expect(document.querySelector(".linha-laudo .nota-linha")?.textContent).toBe(
    "abaixo do corte em pelo menos um lado · diferença entre os lados de 1,5 mm",
  );
  const assimetria = document.querySelectorAll(".segmentos")[1];
  expect([...assimetria.querySelectorAll("th")].map((t) => t.textContent)).toEqual([
    "Assimetria",
    "Diferença entre os lados",
    "Leitura",
  ]);
  const linha = assimetria.querySelector("tbody tr")!;
  expect(linha.className).toBe("sugere");
  expect([...linha.querySelectorAll("td")].map((td) => td.textContent)).toEqual([
    "Pré-tibial",
    "1,5 mm · 13,6 % · a direita é maior",
    "Um lado acima do corte e o outro abaixo: repetir a medida antes de concluir.",
  ]);
  expect([...document.querySelectorAll(".convertidos li")].map((l) => l.textContent)).toEqual([
    "Pré-tibial: corte 11,5 mm · sensibilidade 0,77 a 0,79 · especificidade 0,92 a 0,96 · AUC 0,91",
  ]);

  const grau = screen.getByLabelText("Classificação qualitativa (NKVT)");
  expect(document.querySelectorAll(".referencias li")).toHaveLength(1);
  await act(async () => fireEvent.change(grau, { target: { value: "grade2" } }));
  expect(screen.getByText("Arquitetura abaulada, septos irregulares, cerca de 50 % de disrupção.")).toBeTruthy();
  expect(document.querySelectorAll(".referencias li")).toHaveLength(2);
  await act(async () => fireEvent.change(grau, { target: { value: "" } }));
  expect(document.querySelectorAll(".referencias li")).toHaveLength(1);
  expect(chamadas.at(-1)?.argumentos).toMatchObject({ medidas: { nkvt: null } });

  await act(async () => fireEvent.click(screen.getByText("Guardar no histórico")));
  const guarda = chamadas.at(-1)!;
  expect(guarda.nome).toBe("guardar_ultrassom");
  expect(guarda.argumentos.medidas).toEqual({
    pretibialRightMm: 12.5,
    pretibialLeftMm: 11,
    anteriorThighRightMm: null,
    anteriorThighLeftMm: null,
    lateralLegRightMm: null,
    lateralLegLeftMm: null,
    nkvt: null,
  });
  expect(document.querySelector(".painel > p.nota")?.textContent).toBe("Guardado no histórico.");

  await act(async () => fireEvent.click(screen.getByText("Limpar")));
  expect([...document.querySelectorAll(".sitios input")].map((i) => (i as HTMLInputElement).value)).toEqual(["", "", "", "", "", ""]);
});
