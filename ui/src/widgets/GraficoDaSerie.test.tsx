import { render, screen } from "@testing-library/react";
import { describe, expect, test } from "vitest";

import { geometriaDaSerie, GraficoDaSerie, notasDosLimites, type Serie, trianguloDoLimite } from "./GraficoDaSerie";

const serie = (valores: [string, number][], unit = "kg"): Serie => ({
  label: "Peso",
  unit,
  points: valores.map(([at, value]) => ({ at, value })),
});

describe("geometria do gráfico", () => {
  test("um ponto fica no meio da largura e da altura", () => {
    const g = geometriaDaSerie(serie([["2024-03-05T10:00:00", 72]]));
    expect(g.pontos[0]).toMatchObject({ x: 340, y: 122, diaMes: "05/03", ano: "2024" });
    // margin 0.15 × |72|
    expect(g.baixo).toBeCloseTo(61.2);
    expect(g.alto).toBeCloseTo(82.8);
  });

  test("valores todos zero vão de 0 a 0,15: nada abaixo de zero", () => {
    const g = geometriaDaSerie(serie([["2024-01-01T08:00:00", 0], ["2024-02-01T08:00:00", 0]]));
    expect([g.baixo, g.alto]).toEqual([0, 0.15]);
    expect(g.grade.map((l) => l.y)).toEqual([222, 122, 22]);
    expect(g.pontos.map((p) => p.x)).toEqual([58, 622]);
  });

  test("uma série sem valor negativo não tem eixo abaixo de zero; uma com negativo tem", () => {
    // Ferritin 32 → 18 against the laboratory's 15–150: the margin would
    // reach -5,3; it stops at 0 and the first grid line reads 0,0.
    const ferritina = serie([["2025-09-15T08:00:00", 32], ["2026-03-10T08:00:00", 18]], "ng/mL");
    const g = geometriaDaSerie(ferritina, { de: 15, ate: 150 });
    expect(g.baixo).toBe(0);
    expect(g.alto).toBeCloseTo(170.25);
    expect(g.faixa && g.faixa.y + g.faixa.altura).toBeCloseTo(222 - (15 / 170.25) * 200);
    const { container } = render(<GraficoDaSerie serie={ferritina} faixa={{ de: 15, ate: 150 }} />);
    expect([...container.querySelectorAll("text.eixo")].slice(0, 3).map((t) => t.textContent)).toEqual([
      "0,0",
      "85,1",
      "170,3",
    ]);
    // A margin that stays above zero is kept as it was.
    expect(geometriaDaSerie(serie([["2024-01-01T00:00:00", 70], ["2024-02-01T00:00:00", 72]])).baixo).toBeCloseTo(69.7);
    // A quantity that does go below zero keeps its margin below the lowest value.
    expect(geometriaDaSerie(serie([["2024-01-01T00:00:00", -2], ["2024-02-01T00:00:00", 2]], "")).baixo).toBeCloseTo(-2.6);
  });

  test("o tempo decide x; a faixa entra na escala e nunca tem altura negativa", () => {
    const g = geometriaDaSerie(
      serie([
        ["2024-01-01T00:00:00", 10],
        ["2024-01-04T00:00:00", 20],
        ["2024-01-02T00:00:00", 30],
      ]),
      { de: 0, ate: null },
    );
    expect(g.pontos.map((p) => Math.round(p.x))).toEqual([58, 622, 246]);
    // The band's 0 is the lowest value: the axis starts there.
    expect(g.baixo).toBe(0);
    expect(g.alto).toBeCloseTo(34.5);
    // from the top of the plot down to y(0), the bottom
    expect(g.faixa?.y).toBeCloseTo(22);
    expect((g.faixa?.y ?? 0) + (g.faixa?.altura ?? 0)).toBeCloseTo(222);

    const invertida = geometriaDaSerie(serie([["2024-01-01T00:00:00", 5]]), { de: 10, ate: 0 });
    expect(invertida.faixa?.altura).toBe(0);
    expect(geometriaDaSerie(serie([["2024-01-01T00:00:00", 5]]), { de: null, ate: null }).faixa).toBeNull();
  });
});

describe("GraficoDaSerie", () => {
  test("desenha a faixa, a grade com seus valores, a linha, os pontos com as datas e a unidade", () => {
    const { container } = render(
      <GraficoDaSerie
        serie={serie(
          [
            ["2024-01-10T10:00:00", 800],
            ["2024-07-15T10:00:00", 900],
          ],
          "cm³",
        )}
        faixa={{ de: 850, ate: 950 }}
      />,
    );
    const svg = screen.getByRole("img", { name: "Evolução de Peso" });
    expect(svg.getAttribute("viewBox")).toBe("0 0 640 260");
    expect(svg.firstElementChild?.getAttribute("class")).toBe("faixa-de-referencia");
    const textos = [...container.querySelectorAll("text.eixo")].map((t) => t.textContent);
    // the grid at c, the middle and l with 0 decimals for cm³; dates; unit
    expect(textos).toEqual(["778", "875", "973", "10/01", "2024", "15/07", "2024", "cm³"]);
    expect(container.querySelectorAll("circle.ponto")).toHaveLength(2);
    expect(container.querySelector("polyline.linha-evolucao")?.getAttribute("fill")).toBe("none");
  });

  test("pontos do mesmo dia (uma curva glicêmica) levam uma data só; a contagem, a escala sem ,0", () => {
    const { container } = render(
      <GraficoDaSerie
        serie={serie(
          [
            ["2025-03-10T07:00:00", 6900],
            ["2025-03-10T09:00:00", 7200],
            ["2025-03-20T07:00:00", 7000],
            ["2025-03-20T09:00:00", 7100],
          ],
          "/mm³",
        )}
      />,
    );
    const textos = [...container.querySelectorAll("text.eixo")].map((t) => t.textContent);
    expect(textos).toEqual(["6.855", "7.050", "7.245", "10/03", "2025", "20/03", "2025", "/mm³"]);
    expect(container.querySelectorAll("circle.ponto")).toHaveLength(4);
  });

  test("sem unidade não há rótulo de unidade", () => {
    const { container } = render(<GraficoDaSerie serie={serie([["2024-01-10T10:00:00", 2]], "")} />);
    expect([...container.querySelectorAll("text.eixo")].map((t) => t.textContent)).toEqual([
      "1,7",
      "2,0",
      "2,3",
      "10/01",
      "2024",
    ]);
    expect(container.querySelector("rect")).toBeNull();
  });
});

describe("um resultado dado como limite", () => {
  // Ferritin printed "> 1000" in March and "< 2" in June, between measured values.
  const ferritina: Serie = {
    label: "Ferritina",
    unit: "ng/mL",
    points: [
      { at: "2025-01-01T08:00:00", value: 120 },
      { at: "2025-02-01T08:00:00", value: 240 },
      { at: "2025-03-01T08:00:00", value: 1000, qualifier: ">" },
      { at: "2025-04-01T08:00:00", value: 300 },
      { at: "2025-05-01T08:00:00", value: 280 },
      { at: "2025-06-01T08:00:00", value: 2, qualifier: "<" },
      { at: "2025-07-01T08:00:00", value: 1000, qualifier: ">" },
    ],
  };

  test("fica no seu limite, fora da linha, que se parte nele; a escala não passa de zero", () => {
    const g = geometriaDaSerie(ferritina);
    expect(g.baixo).toBe(0);
    expect(g.pontos.map((p) => p.limite)).toEqual([null, null, "acima", null, null, "abaixo", "acima"]);
    // at its bound on the scale, like any value
    expect(g.pontos[2].y).toBeCloseTo(222 - (1000 / g.alto) * 200);
    expect(g.trechos.map((t) => t.length)).toEqual([2, 2]);
    for (const t of g.trechos)
      for (let k = 1; k < t.length; k++)
        for (const l of g.pontos.filter((p) => p.limite)) expect(t[k - 1].x < l.x && l.x < t[k].x).toBe(false);
  });

  test("é um triângulo aberto que aponta para onde está o valor, e a nota o nomeia", () => {
    const { container } = render(<GraficoDaSerie serie={ferritina} />);
    const linhas = container.querySelectorAll("polyline.linha-evolucao");
    expect(linhas).toHaveLength(2);
    expect(container.querySelectorAll("circle.ponto")).toHaveLength(4);
    const limites = [...container.querySelectorAll("polygon.ponto.limite")];
    expect(limites.map((l) => l.querySelector("title")?.textContent)).toEqual([
      "> 1.000 ng/mL",
      "< 2 ng/mL",
      "> 1.000 ng/mL",
    ]);
    // ">": the tip above the point (y grows downwards); "<": below it.
    expect(trianguloDoLimite(100, 50, "acima")).toBe("95,53 100,44.5 105,53");
    expect(trianguloDoLimite(100, 50, "abaixo")).toBe("95,47 100,55.5 105,47");
    expect(container.querySelector(".nota-do-grafico")?.textContent).toBe(
      " > 1.000 ng/mL: acima do limite do método; não entra na linha" +
        " < 2 ng/mL: abaixo do limite do método; não entra na linha",
    );
    expect(container.querySelectorAll(".nota-do-grafico svg.marca-do-limite polygon")).toHaveLength(2);
  });

  test("a nota: cada limite uma vez, acima antes de abaixo; sem limite, nenhuma", () => {
    expect(notasDosLimites(serie([["2025-01-01T08:00:00", 3]]))).toEqual([]);
    expect(
      notasDosLimites({
        label: "TFG",
        unit: "mL/min",
        points: [
          { at: "2025-01-01T08:00:00", value: 0.5, qualifier: "≤" },
          { at: "2025-02-01T08:00:00", value: 60, qualifier: "≥" },
          { at: "2025-03-01T08:00:00", value: 90, qualifier: ">" },
        ],
      }),
    ).toEqual([
      { lado: "acima", texto: "≥ 60 mL/min, > 90 mL/min: acima do limite do método; não entra na linha" },
      { lado: "abaixo", texto: "≤ 0,5 mL/min: abaixo do limite do método; não entra na linha" },
    ]);
    const { container } = render(<GraficoDaSerie serie={serie([["2025-01-01T08:00:00", 3]])} />);
    expect(container.querySelector(".nota-do-grafico")).toBeNull();
  });
});
