import { act, fireEvent, render, screen } from "@testing-library/react";
import { expect, test, vi } from "vitest";

import type { ReportHeader } from "../../bridge/types";
import { instalarJanelaFalsa } from "../../test_support/fake_window";
import { SecaoDeFerro } from "./SecaoDeFerro";

const CABECALHO: ReportHeader = { clinician: "Dra. Helena", credential: "", clinic: "Clínica", address: "", contact: "", logoPath: null };

// Ganzoni with the core's defaults; doses of 200 mg, one more for the rest.
function calcular({ entrada }: Record<string, unknown>) {
  const e = entrada as { weightKg: number; hemoglobinGdl: number; targetHemoglobinGdl: number | null; ironStoresMg: number | null };
  if (e.weightKg <= 0 || e.hemoglobinGdl <= 0) return null;
  const meta = e.targetHemoglobinGdl ?? 15;
  const reserva = e.ironStoresMg ?? 500;
  const deficit = Math.max(0, (meta - e.hemoglobinGdl) * e.weightKg * 2.4 + (meta > e.hemoglobinGdl ? reserva : 0));
  const doses = [];
  for (let resto = deficit, dia = 1; resto > 0; resto -= 200, dia++) {
    const mg = Math.min(200, resto);
    doses.push({ day: dia, mg, ampoules: mg / 100, salineMl: mg, minutes: mg * 0.15, waitHours: dia === 1 ? null : 24 });
  }
  return { targetHemoglobinGdl: meta, ironStoresMg: reserva, deficitMg: deficit, totalAmpoules: deficit / 100, doses };
}

const ultimo = {
  measuredAt: "2025-03-05T08:00:00",
  metrics: [
    { key: "sangue_hemoglobina", value: 12.26 },
    { key: "sangue_ferritina", value: 30 },
  ],
};

// A man weighed at 90,1 kg today.
const pesado = () => ({
  records: [{ measuredAt: "2026-03-10T08:30:00", measurement: { weightKg: 90.1, heightCm: 178 } }],
});
const semPesagem = () => ({ records: [] });

test("sem hemoglobina não há plano; o exame guardado preenche 12,3 e a nota da reserva baixa; o peso é o da pesagem", async () => {
  const { chamadas } = instalarJanelaFalsa({
    ler_historico: pesado,
    ultimo_exame_de_sangue: () => ultimo,
    ler_reserva_de_ferro: () => ({ stores: "low", anemia: false }),
    calcular_ferro: calcular,
  });
  render(<SecaoDeFerro nome="Ana" cabecalho={CABECALHO} sexo="female" />);
  await act(async () => {});
  expect(document.querySelector(".pendente")?.textContent).toBe("Informe o peso e a hemoglobina atual.");
  expect(chamadas.filter((c) => c.nome === "ler_reserva_de_ferro").at(-1)?.argumentos).toEqual({
    ferritina: 30,
    hemoglobina: 12.26,
    sexo: "female",
  });
  expect(document.querySelector(".do-laudo .nota")?.textContent).toBe(
    "Exame de sangue de 05/03/2025: Hb 12,3 g/dL · ferritina 30 ng/mL · reserva baixa (ferritina abaixo de 50 ng/mL)",
  );
  expect(screen.getByText(/^Ferritina abaixo de 50 ng\/mL sem anemia/)).toBeTruthy();

  expect((screen.getByLabelText(/^Peso/) as HTMLInputElement).value).toBe("90,1");
  expect(document.querySelector(".origem-campo")?.textContent).toBe("da pesagem de 10/03/2026");
  await act(async () => fireEvent.click(screen.getByText("Usar esta hemoglobina")));
  expect((screen.getByLabelText(/^Hemoglobina atual/) as HTMLInputElement).value).toBe("12,3");
  expect(chamadas.filter((c) => c.nome === "calcular_ferro").at(-1)?.argumentos).toEqual({
    entrada: { weightKg: 90.1, hemoglobinGdl: 12.3, targetHemoglobinGdl: null, ironStoresMg: null },
  });
  expect(document.querySelector(".laudo h1")?.textContent).toBe("Reposição de ferro endovenoso");
});

test("sem o sexo da paciente, a reserva é lida para os dois e a anemia só é dita quando os dois concordam", async () => {
  const { chamadas } = instalarJanelaFalsa({
    ler_historico: semPesagem,
    ultimo_exame_de_sangue: () => ultimo,
    ler_reserva_de_ferro: ({ sexo }) => ({ stores: "low", anemia: sexo === "male" }),
    calcular_ferro: calcular,
  });
  render(<SecaoDeFerro nome="Ana" cabecalho={CABECALHO} sexo={null} />);
  await act(async () => {});
  const doExame = chamadas.filter((c) => c.nome === "ler_reserva_de_ferro" && c.argumentos.ferritina === 30);
  expect(doExame.map((c) => c.argumentos.sexo).sort()).toEqual(["female", "male"]);
  expect(document.querySelector(".do-laudo .nota")?.textContent).toBe(
    "Exame de sangue de 05/03/2025: Hb 12,3 g/dL · ferritina 30 ng/mL · reserva baixa (ferritina abaixo de 50 ng/mL) · anemia conforme o sexo: escolha Feminino ou Masculino no topo",
  );
  expect(screen.queryByText(/^Ferritina abaixo de 50 ng\/mL sem anemia/)).toBeNull();
});

test("o plano impresso: identificação, déficit, uma aplicação; sem déficit não imprime", async () => {
  instalarJanelaFalsa({
    ler_historico: semPesagem,
    ultimo_exame_de_sangue: () => null,
    ler_reserva_de_ferro: () => ({ stores: null, anemia: false }),
    calcular_ferro: calcular,
  });
  const imprimir = vi.spyOn(window, "print").mockImplementation(() => {});
  render(<SecaoDeFerro nome=" Ana Lima " cabecalho={CABECALHO} sexo="female" />);
  await act(async () => fireEvent.change(screen.getByLabelText(/^Peso/), { target: { value: "10" } }));
  await act(async () => fireEvent.change(screen.getByLabelText(/^Hemoglobina atual/), { target: { value: "11" } }));
  await act(async () => fireEvent.change(screen.getByLabelText(/^Reserva de ferro/), { target: { value: "0" } }));
  expect(document.querySelector(".do-laudo")).toBeNull();
  const laudo = document.querySelector("article.laudo")!;
  expect(laudo.querySelector(".cabecalho-laudo strong")?.textContent).toBe("Clínica");
  expect([...laudo.querySelectorAll(".identificacao dt")].map((d) => d.textContent)).toEqual([
    "Paciente",
    "Data",
    "Meta de hemoglobina",
    "Reserva considerada",
  ]);
  expect(laudo.querySelector(".identificacao dd")?.textContent).toBe("Ana Lima");
  expect([...laudo.querySelectorAll(".identificacao dd")].slice(2).map((d) => d.textContent)).toEqual(["15,0 g/dL", "0 mg"]);
  expect(laudo.querySelector(".linha-laudo.destaque .valor")?.textContent).toBe("96 mg");
  expect(laudo.querySelector(".linha-laudo .nota-linha")?.textContent).toBe("1,0 ampolas de 100 mg · 1 aplicação");
  expect([...laudo.querySelectorAll(".segmentos tbody td")].map((td) => td.textContent)).toEqual([
    "1",
    "96 mg",
    "0,96",
    "96 mL",
    "14 min",
    "primeira aplicação",
  ]);
  await act(async () => fireEvent.click(screen.getByText("Imprimir ou salvar PDF")));
  expect(imprimir).toHaveBeenCalledTimes(1);

  await act(async () => fireEvent.change(screen.getByLabelText(/^Hemoglobina atual/), { target: { value: "15,5" } }));
  expect(document.querySelector(".pendente")?.textContent).toBe(
    "Sem déficit a repor: a hemoglobina atual já alcança a meta de 15,0 g/dL.",
  );
  expect(screen.queryByText("Imprimir ou salvar PDF")).toBeNull();
  imprimir.mockRestore();
});

test("a falha do cálculo aparece em Dados e o último plano fica", async () => {
  let falhar = false;
  instalarJanelaFalsa({
    ultimo_exame_de_sangue: () => null,
    ler_reserva_de_ferro: () => ({ stores: null, anemia: false }),
    calcular_ferro: (a) => {
      if (falhar) throw "peso fora da faixa";
      return calcular(a);
    },
  });
  render(<SecaoDeFerro nome="" cabecalho={CABECALHO} sexo="male" />);
  // No patient, no weighing: the weight starts empty and nothing is computed.
  expect((screen.getByLabelText(/^Peso/) as HTMLInputElement).value).toBe("");
  await act(async () => fireEvent.change(screen.getByLabelText(/^Hemoglobina atual/), { target: { value: "9" } }));
  expect(document.querySelector(".pendente")?.textContent).toBe("Informe o peso e a hemoglobina atual.");
  await act(async () => fireEvent.change(screen.getByLabelText(/^Peso/), { target: { value: "70" } }));
  expect(document.querySelector(".linha-laudo .valor")?.textContent).toBe("1.508 mg");
  falhar = true;
  await act(async () => fireEvent.change(screen.getByLabelText(/^Peso/), { target: { value: "900" } }));
  expect(document.querySelector(".painel > .avisos")?.textContent).toBe("peso fora da faixa");
  expect(document.querySelector(".linha-laudo .valor")?.textContent).toBe("1.508 mg");
  expect(document.querySelector(".identificacao dd")?.textContent).toBe("—");
});
