import { act, fireEvent, render, screen } from "@testing-library/react";
import { expect, test } from "vitest";

import { instalarJanelaFalsa } from "../../test_support/fake_window";
import { SecaoDeVolume } from "./SecaoDeVolume";

interface Perna {
  circumferencesCm: number[];
  lengthCm: number;
}

// Legs of fixed volumes: one circumference line more, one segment more.
function calcular({ direita, esquerda }: Record<string, unknown>) {
  const perna = (p: Perna, volume: number) =>
    p.circumferencesCm.length < 2 || p.lengthCm <= 0
      ? null
      : {
          volumeCm3: volume,
          surfaceCm2: 2100.4,
          segmentHeightCm: p.lengthCm / (p.circumferencesCm.length - 1),
          segments: p.circumferencesCm.slice(1).map((c, i) => ({
            radiusTop: p.circumferencesCm[i] / (2 * Math.PI),
            radiusBottom: c / (2 * Math.PI),
            volumeCm3: volume / (p.circumferencesCm.length - 1),
          })),
        };
  const right = perna(direita as Perna, 5000);
  const left = perna(esquerda as Perna, 5200);
  const ambas = right && left;
  return {
    right,
    left,
    totalCm3: ambas ? 10200 : null,
    asymmetry: ambas ? { difference: 200, percent: 4, larger: "left", level: "relevant" } : null,
  };
}

const texto = (css: string) => document.querySelector(css)?.textContent ?? null;
// The notice of the result panel.
const aviso = () => document.querySelectorAll("section.painel")[1].querySelector(":scope > p.nota, :scope > p.avisos")?.textContent;
const textos = (css: string) => [...document.querySelectorAll(css)].map((e) => e.textContent);

test("uma perna só: a linha, o desenho e a coluna dela; sem total nem diferença", async () => {
  const { chamadas } = instalarJanelaFalsa({ calcular_volume_pernas: calcular });
  render(<SecaoDeVolume nome="Ana" />);
  await act(async () => {});
  expect(texto(".pendente")).toBe("Informe pelo menos duas circunferências de uma perna e o comprimento medido.");
  expect(screen.queryByText("Copiar para planilha")).toBeNull();

  const [direita] = document.querySelectorAll("textarea");
  await act(async () => fireEvent.change(direita, { target: { value: "60\nnada\n50\n40" } }));
  expect(chamadas.at(-1)?.argumentos).toEqual({
    direita: { circumferencesCm: [60, 50, 40], lengthCm: 100 },
    esquerda: { circumferencesCm: [], lengthCm: 100 },
  });
  expect(textos(".linha-laudo .rotulo")).toEqual(["Perna direita"]);
  expect(texto(".linha-laudo.destaque .valor")).toBe("5.000 cm³");
  expect(texto(".linha-laudo .nota-linha")).toBe("superfície 2.100 cm² · 2 segmentos de 50,0 cm");
  expect(textos(".desenho-pernas figcaption")).toEqual(["Direita · 5.000 cm³"]);
  expect(document.querySelector('.perna svg[aria-label="Perna Direita"]')).toBeTruthy();
  expect(textos(".perna .rotulo-curva")).toEqual(["60", "50", "40"]);
  expect([...document.querySelectorAll(".convertidos tbody tr")].map((tr) => tr.textContent)).toEqual([
    "12.500—",
    "22.500—",
  ]);
  expect(document.querySelector(".convertidos")?.hasAttribute("open")).toBe(false);
});

test("as duas pernas: total, diferença destacada quando chega a 200 cm³, cópia e guarda", async () => {
  const { chamadas } = instalarJanelaFalsa({
    calcular_volume_pernas: calcular,
    "plugin:clipboard-manager|write_text": () => null,
    guardar_volume_de_pernas: () => ({ records: [] }),
  });
  render(<SecaoDeVolume nome=" Ana Lima" />);
  const [direita, esquerda] = document.querySelectorAll("textarea");
  await act(async () => fireEvent.change(direita, { target: { value: "50\n40" } }));
  await act(async () => fireEvent.change(esquerda, { target: { value: "51\n41" } }));
  const linhas = [...document.querySelectorAll(".linha-laudo")].map((l) => [
    l.className,
    l.querySelector(".rotulo")?.textContent,
    l.querySelector(".valor")?.textContent,
  ]);
  expect(linhas).toEqual([
    ["linha-laudo destaque", "Perna direita", "5.000 cm³"],
    ["linha-laudo destaque", "Perna esquerda", "5.200 cm³"],
    ["linha-laudo", "Total", "10.200 cm³"],
    ["linha-laudo destaque", "Diferença entre as pernas", "200 cm³ · 4,0 % · a esquerda é maior"],
  ]);
  expect(textos(".linha-laudo .nota-linha").at(-1)).toMatch(/^Chega aos 200 mL que definem linfedema de membro \(/);

  await act(async () => fireEvent.click(screen.getByText("Copiar para planilha")));
  expect(chamadas.at(-1)).toEqual({
    nome: "plugin:clipboard-manager|write_text",
    argumentos: { text: " Ana Lima\t5200.00\t5000.00\t10200.00" },
  });
  expect(aviso()).toBe("Copiado para a planilha.");

  await act(async () => fireEvent.click(screen.getByText("Guardar no histórico")));
  const guarda = chamadas.at(-1)!;
  expect(guarda.nome).toBe("guardar_volume_de_pernas");
  expect(guarda.argumentos).toMatchObject({
    nome: " Ana Lima",
    direita: { circumferencesCm: [50, 40], lengthCm: 100 },
    esquerda: { circumferencesCm: [51, 41], lengthCm: 100 },
  });
  expect(guarda.argumentos.data).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$/);
  expect(aviso()).toBe("Guardado no histórico.");
});

test("a recusa do comando aparece no painel e a resposta anterior fica", async () => {
  let falhar = false;
  instalarJanelaFalsa({
    calcular_volume_pernas: (a) => {
      if (falhar) throw "comprimento fora da faixa";
      return calcular(a);
    },
  });
  render(<SecaoDeVolume nome="" />);
  const [direita] = document.querySelectorAll("textarea");
  await act(async () => fireEvent.change(direita, { target: { value: "50\n40" } }));
  falhar = true;
  await act(async () => fireEvent.change(screen.getByRole("textbox", { name: /Comprimento/ }), { target: { value: "9000" } }));
  expect(texto(".painel .avisos")).toBe("comprimento fora da faixa");
  expect(textos(".linha-laudo .rotulo")).toEqual(["Perna direita"]);
});

test("um comprimento fora do esperado pergunta antes de guardar, nomeando-o; Cancelar não guarda", async () => {
  const { chamadas } = instalarJanelaFalsa({
    calcular_volume_pernas: calcular,
    faixas_das_medidas: () => [{ key: "limbLengthCm", unit: "cm", min: 20, max: 150 }],
    guardar_volume_de_pernas: () => ({ records: [] }),
  });
  render(<SecaoDeVolume nome="Ana Lima" />);
  const [direita, esquerda] = document.querySelectorAll("textarea");
  await act(async () => fireEvent.change(direita, { target: { value: "50\n40" } }));
  await act(async () => fireEvent.change(esquerda, { target: { value: "51\n41" } }));
  // Typed after the starting 100 instead of over it.
  await act(async () => fireEvent.change(document.querySelector<HTMLInputElement>("input[inputmode=decimal]")!, { target: { value: "10040" } }));
  await act(async () => fireEvent.click(screen.getByText("Guardar no histórico")));
  const pergunta = screen.getByRole("alertdialog");
  expect(pergunta.querySelector("h2")?.textContent).toBe("Guardar com valor fora do esperado?");
  expect(pergunta.querySelector("p")?.textContent).toBe(
    "Comprimento medido: 10040 cm — fora do esperado (20 a 150 cm).",
  );
  await act(async () => fireEvent.click(screen.getByText("Cancelar")));
  expect(chamadas.filter((c) => c.nome === "guardar_volume_de_pernas")).toEqual([]);
  expect(screen.queryByRole("alertdialog")).toBeNull();

  await act(async () => fireEvent.click(screen.getByText("Guardar no histórico")));
  await act(async () => fireEvent.click(screen.getByText("Guardar assim")));
  expect(chamadas.filter((c) => c.nome === "guardar_volume_de_pernas")).toHaveLength(1);

  // Within the range, nothing is asked.
  await act(async () => fireEvent.change(document.querySelector<HTMLInputElement>("input[inputmode=decimal]")!, { target: { value: "40" } }));
  await act(async () => fireEvent.click(screen.getByText("Guardar no histórico")));
  expect(screen.queryByRole("alertdialog")).toBeNull();
  expect(chamadas.filter((c) => c.nome === "guardar_volume_de_pernas")).toHaveLength(2);
});
