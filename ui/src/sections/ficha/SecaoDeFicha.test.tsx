import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, test } from "vitest";

import type { ReportHeader } from "../../bridge/types";
import { instalarJanelaFalsa, type Responder } from "../../test_support/fake_window";
import { SecaoDeFicha } from "./SecaoDeFicha";
import type { ClinicalInput } from "./types";

const CABECALHO: ReportHeader = { clinician: "", credential: "", clinic: "Clínica Sol", address: "", contact: "", logoPath: null };
const CRITERIOS = ["symmetricDisproportion", "pain", "easyBruising", "hormonalOnset", "familyHistory", "feetSpared"];

// The program's evaluation, as far as these tests read it.
function avaliar({ ficha }: Record<string, unknown>) {
  const f = ficha as ClinicalInput;
  const valores = CRITERIOS.map((c) => f.findings[c as keyof ClinicalInput["findings"]]).filter((v) => v != null);
  const alerts: string[] = [];
  if (f.findings.stemmerNegative === false) alerts.push("stemmerPositive");
  if (f.findings.feetSpared === false) alerts.push("feetInvolved");
  if (f.stage === "three") alerts.push("stageThreeRisk");
  return { criteriaMet: valores.filter((v) => v).length, criteriaAssessed: valores.length, alerts };
}

function abrir(guardadas: Record<string, unknown> = {}, extra: Record<string, Responder> = {}) {
  return instalarJanelaFalsa({
    ultima_ficha: ({ nome }) => guardadas[nome as string] ?? null,
    avaliar_ficha: avaliar,
    achados_da_ficha: () => [
      { label: "Dor", value: "sim" },
      { label: "Atenção", value: "pés acometidos" },
    ],
    ler_historico: () => ({ records: [] }),
    avaliar_sintomas: () => ({ items: [], notes: [] }),
    mudancas_de_sintomas: () => [],
    ...extra,
  });
}

const acoes = () => [...document.querySelectorAll(".painel-cabecalho .acoes button")].map((b) => b.textContent);
const item = (rotulo: string) => within(screen.getByRole("group", { name: rotulo }));
const alertas = () => [...document.querySelectorAll("ul.avisos li")].map((l) => l.textContent);
const contagem = () => document.querySelector(".painel-cabecalho > .nota")?.textContent ?? null;
const ultimaFicha = (chamadas: { nome: string; argumentos: Record<string, unknown> }[]) =>
  chamadas.filter((c) => c.nome === "avaliar_ficha").at(-1)?.argumentos.ficha as ClinicalInput;

describe("ficha clínica", () => {
  test("só Limpar numa ficha nova; um critério traz as ações e a folha; sim duas vezes volta atrás", async () => {
    abrir();
    render(<SecaoDeFicha nome=" Ana " cabecalho={CABECALHO} />);
    await waitFor(() => expect(acoes()).toEqual(["Limpar"]));
    expect(document.querySelector(".laudo")).toBeNull();

    fireEvent.click(item("Dor").getByText("sim"));
    fireEvent.click(item("História familiar").getByText("não"));
    await waitFor(() => expect(contagem()).toBe("1 de 2 avaliados"));
    expect(acoes()).toEqual(["Limpar", "Guardar no histórico", "Salvar PDF na pasta", "Imprimir ficha"]);
    expect(item("Dor").getByText("sim").className).toContain("ativa");
    const folha = document.querySelector("article.laudo")!;
    await waitFor(() => expect(folha.querySelector(".secao-laudo td")?.textContent).toBe("Dor"));
    expect([...folha.querySelectorAll(".identificacao dd")].map((d) => d.textContent)).toEqual([
      "Ana",
      expect.stringMatching(/^\d{2}\/\d{2}\/\d{4}$/),
      "1 de 2 avaliados",
    ]);
    expect(folha.querySelector(".cabecalho-laudo strong")?.textContent).toBe("Clínica Sol");
    expect([...folha.querySelectorAll(".lista-simples li")].map((l) => l.textContent)).toEqual(["pés acometidos"]);

    fireEvent.click(item("Dor").getByText("sim"));
    await waitFor(() => expect(contagem()).toBe("0 de 1 avaliados"));
    expect(item("Dor").getByText("sim").className).not.toContain("ativa");
    fireEvent.click(item("História familiar").getByText("não"));
    await waitFor(() => expect(acoes()).toEqual(["Limpar"]));
    expect(contagem()).toBeNull();
  });

  test("os alertas e o que vai ao programa", async () => {
    const { chamadas } = abrir();
    render(<SecaoDeFicha nome="Ana" cabecalho={CABECALHO} />);
    fireEvent.click(item("Sinal de Stemmer").getByText("negativo"));
    await waitFor(() => expect(ultimaFicha(chamadas).findings).toEqual({ stemmerNegative: true }));
    expect(alertas()).toEqual([]);
    fireEvent.click(item("Sinal de Stemmer").getByText("positivo"));
    fireEvent.click(item("Pés poupados").getByText("não"));
    fireEvent.change(screen.getByLabelText("Estágio, pela morfologia"), { target: { value: "three" } });
    fireEvent.click(screen.getByLabelText("Linfedema associado (lipolinfedema)"));
    fireEvent.change(screen.getByPlaceholderText("hipotireoidismo, insuficiência venosa"), {
      target: { value: "asma,, hipotireoidismo ,  " },
    });
    await waitFor(() =>
      expect(alertas()).toEqual([
        "Stemmer positivo: pesquisar linfedema associado.",
        "Pés acometidos: rever o diagnóstico, o quorlane poupa os pés.",
        "Estágio 3: maior risco de lipolinfedema.",
      ]),
    );
    expect(ultimaFicha(chamadas)).toEqual({
      quorlaneType: null,
      stage: "three",
      lipolymphedema: true,
      findings: { stemmerNegative: false, feetSpared: false },
      comorbidities: ["asma", "hipotireoidismo"],
    });
    expect(document.querySelector(".linha-laudo")?.textContent).toMatch(/^Critérios presentes0 de 1Desproporção/);
  });

  test("parte da ficha guardada; outra paciente sem ficha limpa o que veio dela", async () => {
    abrir({
      Ana: ["2026-02-03", { quorlaneType: "three", stage: "two", lipolymphedema: false, findings: { pain: true }, comorbidities: ["asma", "rinite"] }],
    });
    const { rerender } = render(<SecaoDeFicha nome="Ana" cabecalho={CABECALHO} />);
    await screen.findByText(/^Partiu da ficha de 03\/02\/2026\. Revise antes de guardar/);
    expect((screen.getByLabelText("Tipo, pela distribuição") as HTMLSelectElement).value).toBe("three");
    expect((screen.getByPlaceholderText("hipotireoidismo, insuficiência venosa") as HTMLInputElement).value).toBe(
      "asma, rinite",
    );
    expect(item("Dor").getByText("sim").className).toContain("ativa");

    rerender(<SecaoDeFicha nome="Bia" cabecalho={CABECALHO} />);
    await waitFor(() => expect(screen.queryByText(/Partiu da ficha/)).toBeNull());
    expect((screen.getByLabelText("Tipo, pela distribuição") as HTMLSelectElement).value).toBe("");
    expect(item("Dor").getByText("sim").className).not.toContain("ativa");

    // Typed by hand: a patient without a stored form keeps it.
    fireEvent.change(screen.getByLabelText("Tipo, pela distribuição"), { target: { value: "one" } });
    rerender(<SecaoDeFicha nome="Carla" cabecalho={CABECALHO} />);
    await new Promise((r) => setTimeout(r, 50));
    expect((screen.getByLabelText("Tipo, pela distribuição") as HTMLSelectElement).value).toBe("one");
  });

  test("guardar apaga a nota de origem e mantém a ficha depois de trocar de paciente", async () => {
    const guardadas: Record<string, unknown>[] = [];
    // As the program does, the form stored is the latest from then on.
    const fichas: Record<string, unknown> = { Ana: ["2026-02-03", { quorlaneType: "one", findings: {} }] };
    abrir(fichas, {
      guardar_ficha: (a) => {
        guardadas.push(a);
        fichas.Ana = [String(a.data).slice(0, 10), a.ficha];
        return { records: [] };
      },
    });
    const { rerender } = render(<SecaoDeFicha nome="Ana" cabecalho={CABECALHO} />);
    await screen.findByText(/^Partiu da ficha de/);
    fireEvent.click(screen.getByText("Guardar no histórico"));
    await screen.findByText("Guardada no histórico.");
    expect(screen.queryByText(/^Partiu da ficha de/)).toBeNull();
    expect(guardadas[0]).toMatchObject({ nome: "Ana", ficha: { quorlaneType: "one", stage: null } });
    expect(guardadas[0].data).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}$/);
    rerender(<SecaoDeFicha nome="Bia" cabecalho={CABECALHO} />);
    await new Promise((r) => setTimeout(r, 50));
    expect((screen.getByLabelText("Tipo, pela distribuição") as HTMLSelectElement).value).toBe("one");
  });

  test("salvar o PDF mostra o arquivo na pasta; a falha do gerenciador aparece mesmo com o arquivo salvo", async () => {
    let revelar: Responder = () => null;
    const { chamadas } = abrir(
      {},
      {
        salvar_ficha_pdf: () => "/p/Ana/Ficha clinica 2026-03-10.pdf",
        "plugin:opener|reveal_item_in_dir": (a) => revelar(a),
      },
    );
    render(<SecaoDeFicha nome="Ana" cabecalho={CABECALHO} />);
    fireEvent.change(screen.getByLabelText("Tipo, pela distribuição"), { target: { value: "two" } });
    fireEvent.click(await screen.findByText("Salvar PDF na pasta"));
    await screen.findByText("Ficha salva em /p/Ana/Ficha clinica 2026-03-10.pdf");
    expect(chamadas.find((c) => c.nome === "salvar_ficha_pdf")?.argumentos).toMatchObject({ nome: "Ana", data: null });
    expect(chamadas.find((c) => c.nome === "plugin:opener|reveal_item_in_dir")?.argumentos).toEqual({
      paths: ["/p/Ana/Ficha clinica 2026-03-10.pdf"],
    });
    revelar = () => {
      throw "não foi possível abrir o gerenciador de arquivos";
    };
    fireEvent.click(screen.getByText("Salvar PDF na pasta"));
    expect((await screen.findByText("não foi possível abrir o gerenciador de arquivos")).className).toBe("avisos");
  });
});
