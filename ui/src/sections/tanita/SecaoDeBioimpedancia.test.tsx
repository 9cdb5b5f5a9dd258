import { act, fireEvent, render, screen } from "@testing-library/react";
import type { SetStateAction } from "react";
import { expect, test, vi } from "vitest";

import { receberEvento } from "../../bridge/bridge";
import type { ReportHeader } from "../../bridge/types";
import { adiada, type Chamada, instalarJanelaFalsa, type Responder } from "../../test_support/fake_window";
import { ContextoDoPacienteAceito, type PacienteAceito } from "../../kit/accepted_patient";
import { chaveDoPaciente } from "../../kit/patient_search";
import { instalarImpressao } from "../../kit/printing";
import { AVALIACAO_DE_EXEMPLO, CARTAO_DE_EXEMPLO, TELA_DE_EXEMPLO } from "./test_data";
import { SecaoDeBioimpedancia, type PropsDaSecaoDeBioimpedancia } from "./SecaoDeBioimpedancia";
import { criarPesagensVistas } from "./shown_weighings";
import type { Cartao, LocalDoCartao, Measurement, PesagemEscolhida } from "./types";

const SEM_CABECALHO: ReportHeader = { clinician: "", credential: "", clinic: "", address: "", contact: "", logoPath: null };
const SDB = CARTAO_DE_EXEMPLO.location;
const SDC: LocalDoCartao = { dataDir: "/media/clinica/sdc/DATA", label: "sdc" };
const VAZIO: Cartao = { location: SDC, measurements: [], checks: [], errors: [] };

// The section as the shell mounts it; `lembrada` is what the shell keeps of
// the weighing shown, carried from one mount to the next by the caller.
// With `aceito`, the section sits under the shell's change-of-patient guard,
// which last accepted that patient.
function montar(
  respostas: Record<string, Responder> = {},
  nome = "Maria",
  lembrada: { atual: PesagemEscolhida | null } = { atual: null },
  aceito: { atual: PacienteAceito } | null = null,
  extras: Partial<Pick<PropsDaSecaoDeBioimpedancia, "sexoEscolhido" | "pesagensVistas">> = {},
) {
  const janela = instalarJanelaFalsa({
    cartao_inicial: () => null,
    detectar_cartoes: () => [SDB],
    abrir_cartao: ({ caminho }) => {
      if (caminho === SDB.dataDir) return CARTAO_DE_EXEMPLO;
      if (caminho === SDC.dataDir) return VAZIO;
      throw `não encontrei DATA1.CSV a partir de ${String(caminho)}`;
    },
    avaliar_exame: ({ exame }) => ({ ...AVALIACAO_DE_EXEMPLO, measurement: exame }),
    conferir_pesagem: () => null,
    tela_do_paciente: () => TELA_DE_EXEMPLO,
    glossario: () => [],
    ...respostas,
  });
  const aoDetectarSexo = vi.fn();
  const aoGuardarPesagemDuvidosa = vi.fn();
  const aoEscolherPesagem = (p: SetStateAction<PesagemEscolhida | null>) => {
    lembrada.atual = p instanceof Function ? p(lembrada.atual) : p;
  };
  const secao = (n: string) => {
    const s = (
      <SecaoDeBioimpedancia
        nome={n}
        aoDetectarSexo={aoDetectarSexo}
        aoGuardarPesagemDuvidosa={aoGuardarPesagemDuvidosa}
        cabecalho={SEM_CABECALHO}
        pesagem={lembrada.atual}
        aoEscolherPesagem={aoEscolherPesagem}
        {...extras}
      />
    );
    return aceito ? <ContextoDoPacienteAceito.Provider value={aceito.atual}>{s}</ContextoDoPacienteAceito.Provider> : s;
  };
  const tela = render(secao(nome));
  const rerender = (outroNome: string) => tela.rerender(secao(outroNome));
  return { ...janela, aoDetectarSexo, aoGuardarPesagemDuvidosa, lembrada, rerender, unmount: tela.unmount };
}

const assentar = () => act(async () => {});
const cartoesAlterados = (lista: LocalDoCartao[]) => act(async () => receberEvento("cartoes-alterados", JSON.stringify(lista)));
const textos = (css: string) => [...document.querySelectorAll(css)].map((e) => e.textContent);
const chamadasDe = (chamadas: Chamada[], nome: string) => chamadas.filter((c) => c.nome === nome);

const botoes = () => textos(".tanita > .acoes button");

const [M0, M1, , M3] = CARTAO_DE_EXEMPLO.measurements;
const ATIVA_M1 = ["20/03/2025 09:3078,4 kg"];
const ATIVA_M3 = ["10/01/2025 00:00conferir84,6 kg"];

test("o único cartão abre sozinho: slots, a pesagem mais nova escolhida, marcas, avisos e o laudo", async () => {
  const { chamadas, aoDetectarSexo } = montar();
  await assentar();
  expect(textos(".exames h3")).toEqual(["Slot 1", "Slot 3"]);
  expect(textos(".exames button")).toEqual([
    "15/03/2024 14:0580 kg",
    "20/03/2025 09:3078,4 kg",
    "10/01/2024 08:15conferir61,2 kg",
    "10/01/2025 00:00conferir84,6 kg",
  ]);
  // The newest weighing, not the last slot's last.
  expect(textos(".exames button.ativa")).toEqual(ATIVA_M1);
  expect(document.querySelector(".exames .etiqueta.atencao")?.getAttribute("title")).toBe(
    "a idade não bate com o tempo entre as pesagens — idade de 29 anos onde a primeira pesagem indicaria cerca de 31",
  );
  expect(textos(".conferencias-do-cartao li")[0]).toBe(
    "Slot 3: o slot muda de sexo entre as pesagens — o cadastro do slot muda de sexo entre as pesagens. Confira se o cartão tem pesagem de outra pessoa antes de guardar no histórico.",
  );
  expect(textos(".erros-do-cartao li")).toEqual(["Slot 1, linha 4: sem peso (Wk)"]);
  expect(botoes()).toEqual([
    "Abrir pasta TANITA…",
    "Cartão em sdb",
    "Copiar para planilha",
    "Copiar com cabeçalho",
    "Guardar no histórico",
    "Mostrar à paciente",
    "Conferir lados",
    "Imprimir ou salvar PDF",
  ]);
  expect(document.querySelector(".laudo h1")?.textContent).toBe("Composição corporal por bioimpedância");
  // The card's own pick leaves the shell's sex alone.
  expect(aoDetectarSexo).not.toHaveBeenCalled();
  expect(chamadasDe(chamadas, "avaliar_exame").at(-1)?.argumentos).toEqual({ exame: M1 });

  // The man's weighing the card flags (its slot changes sex), picked: it may
  // be anyone's, and the sex stays.
  fireEvent.click(screen.getByText("10/01/2025 00:00"));
  await assentar();
  expect(aoDetectarSexo).not.toHaveBeenCalled();
  expect(chamadasDe(chamadas, "tela_do_paciente").at(-1)?.argumentos).toEqual({ nome: "Maria", exame: M3 });
  // One the card does not flag, and the check finds nothing against it: the sex follows it.
  fireEvent.click(screen.getByText("15/03/2024 14:05"));
  await assentar();
  expect(aoDetectarSexo.mock.calls).toEqual([["female"]]);
  expect(chamadasDe(chamadas, "conferir_pesagem").at(-1)?.argumentos).toEqual({
    nome: "Maria",
    exame: M0,
    escolhida: true,
    sexo: null,
  });
});

test("o sexo segue só a pesagem escolhida que a conferência do paciente aceito não põe em dúvida", async () => {
  const daM3 = adiada<null>();
  const m = montar(
    {
      conferir_pesagem: ({ exame }) => {
        const e = exame as Measurement;
        if (e.id === M0.id) return { slot: 1, suspicion: "heightDiffersFromHistory", detail: "a pesagem tem 165,5 cm" };
        return e.id === M3.id ? daM3.promessa : null;
      },
    },
    "Mari",
    { atual: null },
    { atual: { identidade: 0, aceito: "Maria" } },
  );
  await assentar();
  // Doubted for the patient accepted (not the name still being typed): nothing.
  fireEvent.click(screen.getByText("15/03/2024 14:05"));
  await assentar();
  expect(chamadasDe(m.chamadas, "conferir_pesagem").map((c) => c.argumentos)).toContainEqual({
    nome: "Maria",
    exame: M0,
    escolhida: true,
    sexo: null,
  });
  expect(m.aoDetectarSexo).not.toHaveBeenCalled();
  // An answer for a pick already replaced decides nothing.
  fireEvent.click(screen.getByText("10/01/2025 00:00"));
  await assentar();
  fireEvent.click(screen.getByText("20/03/2025 09:30"));
  await assentar();
  expect(m.aoDetectarSexo.mock.calls).toEqual([["female"]]);
  await act(async () => daM3.resolver(null));
  expect(m.aoDetectarSexo.mock.calls).toEqual([["female"]]);
});

// The doubt shown is the one read for the weighing on the screen, in
// either order of the answers: the one of the weighing shown before never
// stands beside the new one while its answer is on its way, nor after.
test("a dúvida mostrada é a da pesagem na tela, qualquer que seja a ordem das respostas", async () => {
  const duvidaDe = (detail: string) => ({ slot: 1, suspicion: "storedForAnotherPatient", detail });
  const avisos = () => textos(".laudo-area > p.avisos");
  for (const primeiraAtrasada of [false, true]) {
    const daM0 = adiada<unknown>();
    const daM3 = adiada<unknown>();
    const m = montar({
      conferir_pesagem: ({ exame }) => {
        const e = exame as Measurement;
        if (e.id === M0.id) return primeiraAtrasada ? daM0.promessa : duvidaDe("esta pesagem já está no histórico de Nina");
        return e.id === M3.id ? daM3.promessa : null;
      },
    });
    await assentar();
    fireEvent.click(screen.getByText("15/03/2024 14:05"));
    await assentar();
    expect(avisos()).toEqual(primeiraAtrasada ? [] : [expect.stringContaining("já está no histórico de Nina")]);
    fireEvent.click(screen.getByText("10/01/2025 00:00"));
    await assentar();
    expect(avisos()).toEqual([]);
    if (primeiraAtrasada) {
      // The answer for the weighing no longer shown comes last: it says nothing.
      await act(async () => daM3.resolver(duvidaDe("a pesagem tem 172,0 cm")));
      await act(async () => daM0.resolver(duvidaDe("esta pesagem já está no histórico de Nina")));
    } else {
      await act(async () => daM3.resolver(duvidaDe("a pesagem tem 172,0 cm")));
    }
    expect(avisos()).toEqual([expect.stringContaining("a pesagem tem 172,0 cm")]);
    m.unmount();
  }
});

test("a pesagem mostrada volta ao entrar de novo com o mesmo paciente, sem mexer no sexo", async () => {
  const primeira = montar();
  await assentar();
  fireEvent.click(screen.getByText("10/01/2025 00:00"));
  await assentar();
  expect(primeira.aoDetectarSexo).not.toHaveBeenCalled();
  expect(primeira.lembrada.atual).toEqual({
    dataDir: SDB.dataDir,
    id: M3.id,
    measuredAt: M3.measuredAt,
    slot: 3,
    ultima: { id: M3.id, measuredAt: M3.measuredAt },
    paciente: "maria",
    identidade: null,
    pessoa: null,
    escolhida: true,
    guardada: false,
  });
  const lembrada = primeira.lembrada.atual!;
  primeira.unmount();

  // Back in the section under the same patient (in another spelling), the
  // same card opens on that weighing, and the sex is not touched again.
  const segunda = montar({}, " MARÍA ", { atual: lembrada });
  await assentar();
  expect(textos(".exames button.ativa")).toEqual(ATIVA_M3);
  expect(chamadasDe(segunda.chamadas, "avaliar_exame").at(-1)?.argumentos).toEqual({ exame: M3 });
  expect(segunda.aoDetectarSexo).not.toHaveBeenCalled();
  expect(segunda.lembrada.atual).toMatchObject({ id: M3.id, escolhida: true });
  segunda.unmount();

  // Another patient, another card, a weighing the card no longer holds, or
  // a card that came back ending with another weighing: the card's newest
  // weighing, picked by nobody, and the sex stays.
  for (const [nome, outra] of [
    ["Ana Lima", lembrada],
    ["Maria", { ...lembrada, dataDir: SDC.dataDir }],
    ["Maria", { ...lembrada, measuredAt: "2025-03-21T09:30:00" }],
    ["Maria", { ...lembrada, ultima: { id: 9, measuredAt: "2024-01-01T00:00:00" } }],
  ] as const) {
    const terceira = montar({}, nome, { atual: outra });
    await assentar();
    expect(textos(".exames button.ativa")).toEqual(ATIVA_M1);
    expect(terceira.aoDetectarSexo).not.toHaveBeenCalled();
    expect(terceira.lembrada.atual).toMatchObject({ id: M1.id, paciente: chaveDoPaciente(nome), escolhida: false });
    terceira.unmount();
  }
});

test("escolhida com o nome em branco, a pesagem fica ao digitar o nome e volta com ele", async () => {
  const primeira = montar({}, "");
  await assentar();
  fireEvent.click(screen.getByText("10/01/2025 00:00"));
  await assentar();
  primeira.rerender("Maria Souza");
  await assentar();
  expect(textos(".exames button.ativa")).toEqual(ATIVA_M3);
  expect(chamadasDe(primeira.chamadas, "avaliar_exame")).toHaveLength(2);
  expect(primeira.lembrada.atual).toMatchObject({ id: M3.id, paciente: "maria souza", escolhida: true });
  primeira.unmount();

  const segunda = montar({}, "Maria Souza", primeira.lembrada);
  await assentar();
  expect(textos(".exames button.ativa")).toEqual(ATIVA_M3);
  expect(segunda.aoDetectarSexo).not.toHaveBeenCalled();
});

test("sob a guarda da troca: a pesagem volta para o paciente aceito, não para um nome ainda por assentar", async () => {
  const maria = { atual: { identidade: 0, aceito: "Maria" } };
  const primeira = montar({}, "Maria", { atual: null }, maria);
  await assentar();
  fireEvent.click(screen.getByText("10/01/2025 00:00"));
  await assentar();
  const lembrada = primeira.lembrada.atual!;
  expect(lembrada).toMatchObject({ id: M3.id, paciente: "maria", identidade: 0, escolhida: true });
  primeira.unmount();

  // Another name typed and not yet settled by the guard: whose it is, is
  // not known yet, so the card's newest weighing.
  const outraDigitada = montar({}, "Ana Lima", { atual: lembrada }, maria);
  await assentar();
  expect(textos(".exames button.ativa")).toEqual(ATIVA_M1);
  expect(outraDigitada.aoDetectarSexo).not.toHaveBeenCalled();
  outraDigitada.unmount();

  // "Manter" (the same patient, under the name now typed), or the name the
  // pick was made under before the guard settled it: it comes back.
  for (const [nome, aceito] of [
    ["Mariana", "Mariana"],
    ["Maria", ""],
  ] as const) {
    const volta = montar({}, nome, { atual: lembrada }, { atual: { identidade: 0, aceito } });
    await assentar();
    expect(textos(".exames button.ativa")).toEqual(ATIVA_M3);
    expect(volta.aoDetectarSexo).not.toHaveBeenCalled();
    volta.unmount();
  }

  // Another patient accepted: the card's newest weighing.
  const outra = montar({}, "Ana Lima", { atual: lembrada }, { atual: { identidade: 1, aceito: "Ana Lima" } });
  await assentar();
  expect(textos(".exames button.ativa")).toEqual(ATIVA_M1);
  outra.unmount();
});

test("sob a guarda da troca: aceito outro paciente com a seção aberta, a pesagem mostrada fica guardada para ele", async () => {
  const aceito = { atual: { identidade: 0, aceito: "Maria" } };
  const m = montar({}, "Maria", { atual: null }, aceito);
  await assentar();
  fireEvent.click(screen.getByText("10/01/2025 00:00"));
  await assentar();
  // The shell forgets the pick when another patient is accepted; the
  // section, still showing the weighing, keeps it for the new one, as a
  // weighing nobody picked for her.
  m.lembrada.atual = null;
  aceito.atual = { identidade: 1, aceito: "Ana Lima" };
  m.rerender("Ana Lima");
  await assentar();
  expect(m.lembrada.atual).toMatchObject({ id: M3.id, paciente: "ana lima", identidade: 1, escolhida: false });
});

test("aberto pelo aviso do vigia antes da resposta do cartão do início, fica a pesagem mais nova e o sexo não muda", async () => {
  // At start-up the watcher's first look and the start card both open the
  // card; the later opening must not take the weighing the earlier one
  // chose for one kept from a last visit.
  const inicial = adiada<LocalDoCartao | null>();
  const avaliacoes: ReturnType<typeof adiada>[] = [];
  const m = montar({
    cartao_inicial: () => inicial.promessa,
    avaliar_exame: ({ exame }) => {
      const a = adiada();
      avaliacoes.push(a);
      return a.promessa.then(() => ({ ...AVALIACAO_DE_EXEMPLO, measurement: exame }));
    },
  });
  await cartoesAlterados([SDB]);
  expect(m.lembrada.atual).toMatchObject({ id: M1.id, paciente: "maria", escolhida: false });
  m.rerender("Maria");
  await act(async () => inicial.resolver(SDB));
  await act(async () => avaliacoes.forEach((a) => a.resolver(null)));
  expect(textos(".exames button.ativa")).toEqual(ATIVA_M1);
  expect(m.aoDetectarSexo).not.toHaveBeenCalled();
});

test("o cartão tirado e posto de volta abre na pesagem mais nova", async () => {
  const { lembrada, aoDetectarSexo } = montar();
  await assentar();
  fireEvent.click(screen.getByText("10/01/2025 00:00"));
  await assentar();
  await cartoesAlterados([]);
  expect(lembrada.atual).toBeNull();
  await cartoesAlterados([SDB]);
  expect(textos(".exames button.ativa")).toEqual(ATIVA_M1);
  expect(aoDetectarSexo).not.toHaveBeenCalled();
});

test("o cartão removido some da tela com o aviso; de volta, abre de novo", async () => {
  montar();
  await assentar();
  await cartoesAlterados([]);
  expect(textos(".tanita > p.avisos")).toEqual(["O cartão foi removido."]);
  expect(textos(".exames .pendente")).toEqual(["Nenhuma pesagem carregada."]);
  expect(document.querySelector(".laudo")).toBeNull();
  expect(textos(".laudo-area .pendente")).toEqual(["Insira o cartão SD da balança ou abra a pasta TANITA para ver as pesagens."]);
  expect(botoes()).toEqual(["Abrir pasta TANITA…"]);

  await cartoesAlterados([SDB]);
  expect(textos(".tanita > p.avisos")).toEqual([]);
  expect(textos(".exames h3")).toEqual(["Slot 1", "Slot 3"]);
  expect(document.querySelector(".laudo")).not.toBeNull();
});

test("com dois cartões nenhum abre sozinho; o botão abre o escolhido; um cartão a mais não fecha o aberto", async () => {
  const { chamadas } = montar({ detectar_cartoes: () => [SDB, SDC] });
  await assentar();
  expect(botoes()).toEqual(["Abrir pasta TANITA…", "Cartão em sdb", "Cartão em sdc"]);
  expect(chamadasDe(chamadas, "abrir_cartao")).toEqual([]);

  fireEvent.click(screen.getByText("Cartão em sdc"));
  await assentar();
  expect(textos(".tanita > p.avisos")).toEqual(["O cartão não tem pesagens."]);
  expect(textos(".exames .pendente")).toEqual(["Nenhuma pesagem carregada."]);

  fireEvent.click(screen.getByText("Cartão em sdb"));
  await assentar();
  expect(textos(".tanita > p.avisos")).toEqual([]);
  await cartoesAlterados([SDC, SDB]);
  expect(textos(".tanita > p.avisos")).toEqual([]);
  expect(chamadasDe(chamadas, "abrir_cartao")).toHaveLength(2);
});

test("o cartão do início abre mesmo com outros inseridos", async () => {
  const { chamadas } = montar({ cartao_inicial: () => SDB, detectar_cartoes: () => [SDC, SDB] });
  await assentar();
  expect(chamadasDe(chamadas, "abrir_cartao").map((c) => c.argumentos)).toEqual([{ caminho: SDB.dataDir }]);
  expect(botoes().slice(0, 3)).toEqual(["Abrir pasta TANITA…", "Cartão em sdc", "Cartão em sdb"]);
  expect(textos(".exames h3")).toEqual(["Slot 1", "Slot 3"]);
});

test("a pasta escolhida à mão: recusada mostra o texto e mantém o cartão aberto; cancelada não faz nada", async () => {
  const respostasDoDialogo = ["/home/clinica/outra", null];
  const { chamadas } = montar({ "plugin:dialog|open": () => respostasDoDialogo.shift() });
  await assentar();
  fireEvent.click(screen.getByText("Abrir pasta TANITA…"));
  await assentar();
  expect(chamadasDe(chamadas, "plugin:dialog|open")[0].argumentos).toEqual({
    directory: true,
    title: "Selecione a pasta TANITA do cartão",
  });
  expect(textos(".tanita > p.avisos")).toEqual(["não encontrei DATA1.CSV a partir de /home/clinica/outra"]);
  expect(textos(".exames h3")).toEqual(["Slot 1", "Slot 3"]);

  fireEvent.click(screen.getByText("Abrir pasta TANITA…"));
  await assentar();
  expect(chamadasDe(chamadas, "abrir_cartao")).toHaveLength(2);
});

test("copiar, guardar e o aviso de quando guardar falha", async () => {
  let recusar = false;
  const { chamadas } = montar({
    linha_para_planilha: ({ comCabecalho }) => (comCabecalho ? "Nome\tdata\nMaria\t2025-01-10" : "Maria\t2025-01-10"),
    "plugin:clipboard-manager|write_text": () => null,
    guardar_exame: () => {
      if (recusar) throw "informe a pasta de pacientes em Configurações e o nome do paciente";
      return { records: [] };
    },
  });
  await assentar();
  const exame: Measurement = M1;

  fireEvent.click(screen.getByText("Copiar com cabeçalho"));
  await assentar();
  expect(chamadasDe(chamadas, "linha_para_planilha")[0].argumentos).toEqual({ exame, nome: "Maria", comCabecalho: true });
  expect(chamadasDe(chamadas, "plugin:clipboard-manager|write_text")[0].argumentos).toEqual({ text: "Nome\tdata\nMaria\t2025-01-10" });
  expect(textos(".acoes .nota")).toEqual(["Copiado com cabeçalho."]);

  fireEvent.click(screen.getByText("Guardar no histórico"));
  await assentar();
  expect(chamadasDe(chamadas, "guardar_exame")[0].argumentos).toEqual({ nome: "Maria", exame });
  expect(textos(".acoes .nota")).toEqual(["Copiado com cabeçalho.", "Guardado no histórico."]);

  recusar = true;
  fireEvent.click(screen.getByText("Guardar no histórico"));
  await assentar();
  expect(textos(".tanita > p.avisos")).toEqual(["informe a pasta de pacientes em Configurações e o nome do paciente"]);
  expect(textos(".acoes .nota")).toEqual(["Copiado com cabeçalho."]);
});

// The card's flag holds whoever the weighing is for, as the identity check's
// doubt does: both are named in one question before it is stored or printed.
test("a pesagem que o cartão marca, ou de que a conferência duvida, pergunta antes de guardar e de imprimir", async () => {
  instalarImpressao();
  const m = montar({
    conferir_pesagem: ({ exame }) =>
      (exame as Measurement).id === M3.id
        ? { slot: 3, suspicion: "sexDiffersFromHistory", detail: "a pesagem é de sexo masculino e as consultas guardadas são de sexo feminino (consulta de 01/02/2026)", ids: [3] }
        : null,
    guardar_exame: () => ({ records: [] }),
    "plugin:window|print": () => null,
  });
  await assentar();
  fireEvent.click(screen.getByText("10/01/2025 00:00"));
  await assentar();
  const pergunta = () => document.querySelector("[role=alertdialog]");
  const responder = async (botao: string) => {
    fireEvent.click(screen.getByText(botao));
    await assentar();
  };

  fireEvent.click(screen.getByText("Guardar no histórico"));
  await assentar();
  expect(pergunta()?.querySelector("h2")?.textContent).toBe("Guardar esta pesagem mesmo assim?");
  expect(pergunta()?.querySelector("p")?.textContent).toBe(
    "Confira o paciente: a pesagem é de sexo masculino e as consultas guardadas são de sexo feminino (consulta de 01/02/2026); " +
      "o cartão marca esta pesagem: a idade não bate com o tempo entre as pesagens — idade de 29 anos onde a primeira pesagem indicaria cerca de 31. " +
      "Se for outra pessoa, guardar esta pesagem no histórico de Maria misturaria os prontuários.",
  );
  await responder("Cancelar");
  expect(chamadasDe(m.chamadas, "guardar_exame")).toEqual([]);
  fireEvent.click(screen.getByText("Guardar no histórico"));
  await assentar();
  await responder("Guardar em Maria");
  // Stored over the doubt, marked so: it says nothing of her sex.
  expect(chamadasDe(m.chamadas, "guardar_exame").map((c) => c.argumentos)).toEqual([
    { nome: "Maria", exame: M3, duvidosa: true },
  ]);
  expect(m.aoGuardarPesagemDuvidosa).toHaveBeenCalledTimes(1);

  // Printing asks the same.
  fireEvent.click(screen.getByText("Imprimir ou salvar PDF"));
  await assentar();
  expect(pergunta()?.querySelector("h2")?.textContent).toBe("Imprimir esta pesagem mesmo assim?");
  await responder("Cancelar");
  expect(chamadasDe(m.chamadas, "plugin:window|print")).toEqual([]);
  fireEvent.click(screen.getByText("Imprimir ou salvar PDF"));
  await assentar();
  await responder("Imprimir para Maria");
  expect(chamadasDe(m.chamadas, "plugin:window|print")).toHaveLength(1);

  // A weighing neither flags nor doubts is stored and printed without a word.
  fireEvent.click(screen.getByText("15/03/2024 14:05"));
  await assentar();
  fireEvent.click(screen.getByText("Guardar no histórico"));
  fireEvent.click(screen.getByText("Imprimir ou salvar PDF"));
  await assentar();
  expect(pergunta()).toBeNull();
  expect(chamadasDe(m.chamadas, "guardar_exame")).toHaveLength(2);
  expect(chamadasDe(m.chamadas, "plugin:window|print")).toHaveLength(2);
  expect(m.aoGuardarPesagemDuvidosa).toHaveBeenCalledTimes(1);
});

test("uma cópia que falha não mostra nada", async () => {
  montar({ linha_para_planilha: () => "x", "plugin:clipboard-manager|write_text": () => Promise.reject("sem área") });
  await assentar();
  fireEvent.click(screen.getByText("Copiar para planilha"));
  await assentar();
  expect(textos(".acoes .nota, .tanita > p.avisos")).toEqual([]);
});

test("a tela cheia abre com a resposta e fecha com clique ou Esc", async () => {
  montar();
  await assentar();
  fireEvent.click(screen.getByText("Mostrar à paciente"));
  await assentar();
  const cortina = document.querySelector<HTMLElement>(".cortina.tela-cheia");
  expect(cortina?.querySelector(".tela-paciente h1")?.textContent).toBe("Maria");
  expect(cortina?.querySelector(".fechar-tela")?.textContent).toBe("Clique para fechar");
  expect(document.activeElement).toBe(cortina);
  fireEvent.keyDown(window, { key: "Escape" });
  expect(document.querySelector(".cortina")).toBeNull();

  fireEvent.click(screen.getByText("Mostrar à paciente"));
  await assentar();
  fireEvent.click(document.querySelector(".tela-paciente .mostradores")!);
  expect(document.querySelector(".cortina")).toBeNull();
});

test("sem resposta da tela, Mostrar à paciente espera por ela", async () => {
  let responder: (v: unknown) => void = () => {};
  montar({ tela_do_paciente: () => new Promise((r) => (responder = r)) });
  await assentar();
  fireEvent.click(screen.getByText("Mostrar à paciente"));
  expect(document.querySelector(".cortina")).toBeNull();
  await act(async () => responder(TELA_DE_EXEMPLO));
  expect(document.querySelector(".cortina.tela-cheia .tela-paciente")).not.toBeNull();
});

test("a dúvida sobre o paciente aparece só com nome; trocar o nome não fecha o cartão", async () => {
  const { chamadas, rerender } = montar({
    conferir_pesagem: ({ nome }) => (String(nome).trim() ? { detail: "a pesagem tem 172,0 cm e as consultas guardadas indicam cerca de 165,0 cm" } : null),
  });
  await assentar();
  expect(textos(".laudo-area > p.avisos")).toEqual([
    "Confira o paciente: a pesagem tem 172,0 cm e as consultas guardadas indicam cerca de 165,0 cm. Se for outra pessoa, guardar esta pesagem misturaria os prontuários.",
  ]);
  rerender("  ");
  await assentar();
  expect(textos(".laudo-area > p.avisos")).toEqual([]);
  expect(chamadasDe(chamadas, "abrir_cartao")).toHaveLength(1);
  expect(chamadasDe(chamadas, "avaliar_exame")).toHaveLength(1);
  expect(document.querySelector(".laudo")).not.toBeNull();
});

test("conferir lados abre e fecha a tabela das chaves do cartão", async () => {
  montar();
  await assentar();
  fireEvent.click(screen.getByText("Conferir lados"));
  expect(textos(".laudo-area .painel h2")).toEqual(["Conferir direita e esquerda"]);
  expect([...document.querySelectorAll(".laudo-area .painel tbody tr")].map((tr) => [...tr.children].map((td) => td.textContent))).toEqual([
    ["Braço direito", "Fr / mr", "34,1 %", "2,4 kg"],
    ["Braço esquerdo", "Fl / ml", "34,9 %", "2,3 kg"],
    ["Perna direita", "FR / mR", "40,2 %", "7,5 kg"],
    ["Perna esquerda", "FL / mL", "40,0 %", "7,5 kg"],
  ]);
  fireEvent.click(screen.getByText("Fechar conferência"));
  expect(document.querySelector(".laudo-area .painel")).toBeNull();
});

// The question of the section as the clinician reads it: title, text, note
// and buttons.
const pergunta = () => textos("[role=alertdialog] h2, [role=alertdialog] p, [role=alertdialog] button");
const clicar = async (texto: string) => {
  fireEvent.click(screen.getByText(texto));
  await assentar();
};
// A weighing of the card's list, by the start of its button.
const escolherNoCartao = async (inicio: string) => {
  fireEvent.click([...document.querySelectorAll(".exames button")].find((b) => b.textContent?.startsWith(inicio))!);
  await assentar();
};

// The newest weighing of the card, opened by the card itself, for a patient
// with nothing stored: every action that puts it under her name asks first,
// in its own words, and nothing is done on Cancelar. The check is told that
// nobody picked it and which sex the clinician chose.
test("a mais nova do cartão, de ninguém: guardar, imprimir, copiar e mostrar perguntam, cada um com suas palavras", async () => {
  instalarImpressao();
  const NAO_CONFIRMADA =
    "a pesagem não foi escolhida no cartão nesta consulta, e não há pesagem guardada nem sexo escolhido no topo com que conferi-la";
  const m = montar(
    {
      conferir_pesagem: ({ escolhida }) =>
        escolhida === false ? { slot: 1, suspicion: "notConfirmed", detail: NAO_CONFIRMADA, ids: [1] } : null,
      guardar_exame: () => ({ records: [] }),
      linha_para_planilha: () => "Nina\t2025-03-20",
      "plugin:clipboard-manager|write_text": () => null,
      "plugin:window|print": () => null,
    },
    "Nina Prado",
    { atual: null },
    { atual: { identidade: 0, pessoa: 0, aceito: "Nina Prado" } },
  );
  await assentar();
  expect(textos(".exames button.ativa")).toEqual(ATIVA_M1);
  expect(chamadasDe(m.chamadas, "conferir_pesagem").at(-1)?.argumentos).toEqual({
    nome: "Nina Prado",
    exame: M1,
    escolhida: false,
    sexo: null,
  });
  expect(textos(".laudo-area > p.avisos")).toEqual([
    `Confira o paciente: ${NAO_CONFIRMADA}. Se for outra pessoa, guardar esta pesagem misturaria os prontuários.`,
  ]);

  const casos = [
    ["Guardar no histórico", "Guardar esta pesagem mesmo assim?", "guardar esta pesagem no histórico de Nina Prado misturaria os prontuários", "guardar", "Guardar em Nina Prado"],
    ["Imprimir ou salvar PDF", "Imprimir esta pesagem mesmo assim?", "imprimir esta pesagem com o nome de Nina Prado misturaria os prontuários", "imprimir", "Imprimir para Nina Prado"],
    ["Copiar para planilha", "Copiar esta pesagem mesmo assim?", "copiar esta pesagem para a planilha com o nome de Nina Prado misturaria os prontuários", "copiar", "Copiar para Nina Prado"],
    ["Copiar com cabeçalho", "Copiar esta pesagem mesmo assim?", "copiar esta pesagem para a planilha com o nome de Nina Prado misturaria os prontuários", "copiar", "Copiar para Nina Prado"],
    ["Mostrar à paciente", "Mostrar esta pesagem mesmo assim?", "mostrar esta pesagem para Nina Prado poria diante dela os números de outra pessoa", "mostrar", "Mostrar para Nina Prado"],
  ];
  const feitos = () => ({
    guardar: chamadasDe(m.chamadas, "guardar_exame").length,
    imprimir: chamadasDe(m.chamadas, "plugin:window|print").length,
    copiar: chamadasDe(m.chamadas, "plugin:clipboard-manager|write_text").length,
    mostrar: document.querySelector(".cortina.tela-cheia") ? 1 : 0,
  });
  for (const [botao, titulo, oQue, verbo, confirmar] of casos) {
    await clicar(botao);
    expect(pergunta()).toEqual([
      titulo,
      `Confira o paciente: ${NAO_CONFIRMADA}. Se for outra pessoa, ${oQue}.`,
      `Escolha no cartão a pesagem de quem está na consulta, ou corrija o nome no topo, antes de ${verbo}.`,
      confirmar,
      "Cancelar",
    ]);
    await clicar("Cancelar");
    expect(feitos()).toEqual({ guardar: 0, imprimir: 0, copiar: 0, mostrar: 0 });
  }
  await clicar("Mostrar à paciente");
  await clicar("Mostrar para Nina Prado");
  expect(feitos().mostrar).toBe(1);
  fireEvent.keyDown(window, { key: "Escape" });
  await clicar("Guardar no histórico");
  await clicar("Guardar em Nina Prado");
  expect(chamadasDe(m.chamadas, "guardar_exame").map((c) => c.argumentos)).toEqual([
    { nome: "Nina Prado", exame: M1, duvidosa: true },
  ]);
  expect(m.aoGuardarPesagemDuvidosa).toHaveBeenCalledTimes(1);

  // Picked on the card for her (the weighing shown, clicked again), it is
  // hers: stored without a word, unmarked, and kept as stored.
  await escolherNoCartao("20/03/2025 09:30");
  expect(chamadasDe(m.chamadas, "conferir_pesagem").at(-1)?.argumentos).toMatchObject({ escolhida: true });
  expect(textos(".laudo-area > p.avisos")).toEqual([]);
  await clicar("Guardar no histórico");
  expect(pergunta()).toEqual([]);
  expect(chamadasDe(m.chamadas, "guardar_exame").at(-1)?.argumentos).toEqual({ nome: "Nina Prado", exame: M1 });
  expect(m.lembrada.atual).toMatchObject({ id: M1.id, pessoa: 0, escolhida: true, guardada: true });
});

// The sex the clinician chose goes to the check: with Feminino chosen, the
// check answers for a man's weighing, and the pick does not turn her sex.
test("com o sexo escolhido no topo, a conferência o recebe e a escolha de outro sexo não o muda", async () => {
  const m = montar(
    {
      conferir_pesagem: ({ exame, sexo }) =>
        sexo === "female" && (exame as Measurement).sex === "male"
          ? { slot: 3, suspicion: "sexDiffersFromChoice", detail: "a pesagem é de sexo masculino e o sexo escolhido no topo é Feminino", ids: [3] }
          : null,
    },
    "Nina Prado",
    { atual: null },
    { atual: { identidade: 0, pessoa: 0, aceito: "Nina Prado" } },
    { sexoEscolhido: "female" },
  );
  await assentar();
  expect(chamadasDe(m.chamadas, "conferir_pesagem").at(-1)?.argumentos).toMatchObject({ escolhida: false, sexo: "female" });
  // Slot 1's first weighing, a woman's: the sex chosen already says it.
  await escolherNoCartao("15/03/2024 14:05");
  expect(m.aoDetectarSexo).not.toHaveBeenCalled();
  expect(textos(".laudo-area > p.avisos")).toEqual([]);
});

// A weighing on the screen while one patient stood accepted is asked about
// for the next one, naming him, until it is picked for her; "Manter" (the
// next person, the same things on the screen) finds the pick no longer hers.
test("a pesagem que estava na tela para o paciente anterior pergunta pela próxima, até ser escolhida para ela", async () => {
  const vistas = criarPesagensVistas();
  const aceito = { atual: { identidade: 0, pessoa: 0, aceito: "Roberto Alves" } as PacienteAceito };
  const m = montar({ guardar_exame: () => ({ records: [] }) }, "Roberto Alves", { atual: null }, aceito, { pesagensVistas: vistas });
  await assentar();
  await escolherNoCartao("15/03/2024 14:05");
  expect(m.lembrada.atual).toMatchObject({ id: M0.id, pessoa: 0, escolhida: true });

  // "Manter": the same identity, another person.
  aceito.atual = { identidade: 0, pessoa: 1, aceito: "Nina Prado" };
  m.rerender("Nina Prado");
  await assentar();
  expect(m.lembrada.atual).toMatchObject({ id: M0.id, pessoa: 1, paciente: "nina prado", escolhida: false });
  const NA_TELA = "esta pesagem já estava na tela para Roberto Alves";
  expect(textos(".laudo-area > p.avisos")).toEqual([
    `Confira o paciente: ${NA_TELA}. Se for outra pessoa, guardar esta pesagem misturaria os prontuários.`,
  ]);
  await clicar("Guardar no histórico");
  expect(pergunta()[1]).toBe(
    `Confira o paciente: ${NA_TELA}. Se for outra pessoa, guardar esta pesagem no histórico de Nina Prado misturaria os prontuários.`,
  );
  await clicar("Cancelar");
  expect(chamadasDe(m.chamadas, "guardar_exame")).toEqual([]);

  // Clicked for her, it is hers.
  await escolherNoCartao("15/03/2024 14:05");
  expect(textos(".laudo-area > p.avisos")).toEqual([]);
  await clicar("Guardar no histórico");
  expect(pergunta()).toEqual([]);
  expect(chamadasDe(m.chamadas, "guardar_exame").map((c) => c.argumentos)).toEqual([{ nome: "Nina Prado", exame: M0 }]);
});

// A weighing only on the screen for the patient before (the card's newest,
// nobody's pick) does not outweigh her own stored weighings that agree with
// it (the check finds nothing): no doubt, no question, stored plainly. With
// nothing of hers to agree with, it is still said.
test("a pesagem só na tela do paciente anterior não pesa contra o histórico dela que a confirma", async () => {
  const vistas = criarPesagensVistas();
  const aceito = { atual: { identidade: 0, pessoa: 0, aceito: "Roberto Alves" } as PacienteAceito };
  let dela: unknown = null;
  const m = montar(
    { guardar_exame: () => ({ records: [] }), conferir_pesagem: ({ nome }) => (String(nome).trim() === "Nina Prado" ? dela : null) },
    "Roberto Alves",
    { atual: null },
    aceito,
    { pesagensVistas: vistas },
  );
  await assentar();
  expect(textos(".exames button.ativa")).toEqual(ATIVA_M1);
  aceito.atual = { identidade: 1, pessoa: 1, aceito: "Nina Prado" };
  m.rerender("Nina Prado");
  await assentar();
  expect(textos(".laudo-area > p.avisos")).toEqual([]);
  await clicar("Guardar no histórico");
  expect(pergunta()).toEqual([]);
  expect(chamadasDe(m.chamadas, "guardar_exame").map((c) => c.argumentos)).toEqual([{ nome: "Nina Prado", exame: M1 }]);
  expect(m.aoGuardarPesagemDuvidosa).not.toHaveBeenCalled();

  // Nothing of hers agrees (a first visit): the screen before is said too.
  dela = { slot: 1, suspicion: "notConfirmed", detail: "a pesagem não foi escolhida no cartão", ids: [M1.id] };
  aceito.atual = { identidade: 2, pessoa: 2, aceito: "Nina Prado " };
  m.rerender("Nina Prado ");
  await assentar();
  expect(textos(".laudo-area > p.avisos")).toEqual([
    "Confira o paciente: a pesagem não foi escolhida no cartão; esta pesagem já estava na tela para Roberto Alves. Se for outra pessoa, guardar esta pesagem misturaria os prontuários.",
  ]);
});

// A date the card reads two ways is asked about as a date: each reading is
// a button, and the one chosen is the weighing's from then on (stored,
// printed once the report shows it), with the card's doubt answered.
test("a data que se lê de dois jeitos pergunta pelo dia, e o dia escolhido fica", async () => {
  instalarImpressao();
  const DUVIDA =
    "a data 04/03/2025 tanto pode ser 3 de abril quanto 4 de março de 2025, e este cartão tem datas com o dia primeiro; a pesagem ficou em 03/04/2025, a leitura mais perto das pesagens ao lado";
  const lida = { ...M1, measuredAt: "2025-04-03T09:30:00" };
  const cartao: Cartao = {
    ...CARTAO_DE_EXEMPLO,
    measurements: CARTAO_DE_EXEMPLO.measurements.map((x) => (x.id === M1.id ? lida : x)),
    checks: [...CARTAO_DE_EXEMPLO.checks, { slot: 1, suspicion: "dateOrderUnclear", detail: DUVIDA, ids: [M1.id] }],
  };
  const respostas = {
    abrir_cartao: () => cartao,
    guardar_exame: () => ({ records: [] }),
    "plugin:window|print": () => null,
  };
  const vistas = criarPesagensVistas();
  const lembrada = { atual: null as PesagemEscolhida | null };
  const m = montar(respostas, "Maria", lembrada, null, { pesagensVistas: vistas });
  await assentar();
  expect(textos(".exames button.ativa")).toEqual(["03/04/2025 09:30conferir78,4 kg"]);
  await clicar("Guardar no histórico");
  expect(pergunta()).toEqual([
    "Qual é o dia desta pesagem?",
    `O cartão não deixa claro o dia desta pesagem: ${DUVIDA}.`,
    "Confira o dia no visor da balança ou com quem se pesou: com o dia trocado, a pesagem iria para outra consulta do histórico. O dia escolhido vale para esta pesagem até o programa ser fechado.",
    "Guardar com 03/04/2025",
    "Guardar com 04/03/2025",
    "Cancelar",
  ]);
  await clicar("Cancelar");
  expect(chamadasDe(m.chamadas, "guardar_exame")).toEqual([]);

  // Printed with the other reading: it prints once the report shows it.
  await clicar("Imprimir ou salvar PDF");
  expect(pergunta()[0]).toBe("Qual é o dia desta pesagem?");
  await clicar("Imprimir com 04/03/2025");
  expect(chamadasDe(m.chamadas, "plugin:window|print")).toHaveLength(1);
  expect(document.querySelector(".laudo")?.textContent).toContain("04/03/2025");
  expect(textos(".exames button.ativa")).toEqual(["04/03/2025 09:3078,4 kg"]);
  expect(chamadasDe(m.chamadas, "avaliar_exame").at(-1)?.argumentos).toEqual({ exame: { ...M1, measuredAt: "2025-03-04T09:30:00" } });

  // Settled: stored with that day, without another question.
  await clicar("Guardar no histórico");
  expect(pergunta()).toEqual([]);
  expect(chamadasDe(m.chamadas, "guardar_exame").map((c) => c.argumentos)).toEqual([
    { nome: "Maria", exame: { ...M1, measuredAt: "2025-03-04T09:30:00" } },
  ]);
  expect(m.aoGuardarPesagemDuvidosa).not.toHaveBeenCalled();

  // Back in the section, the card read again keeps the day settled, and the pick.
  m.unmount();
  const volta = montar(respostas, "Maria", lembrada, null, { pesagensVistas: vistas });
  await assentar();
  expect(textos(".exames button.ativa")).toEqual(["04/03/2025 09:3078,4 kg"]);
  expect(textos(".conferencias-do-cartao li").some((t) => t?.includes("dois jeitos"))).toBe(false);
  await clicar("Imprimir ou salvar PDF");
  expect(pergunta()).toEqual([]);
  expect(chamadasDe(volta.chamadas, "plugin:window|print")).toHaveLength(1);
});

// The guard accepts the next patient as the store is asked for, and the
// check answers before the section is drawn for her: the question waits for
// that drawing, so the change of patient does not answer it no.
test("a pergunta pela pesagem espera a seção desenhada para a paciente que a guarda acabou de aceitar", async () => {
  const confirmar = () => Promise.resolve("Nina Prado");
  const aceito = { atual: { identidade: 0, pessoa: 0, aceito: "Roberto Alves", confirmar } as PacienteAceito };
  const m = montar(
    {
      conferir_pesagem: () => ({ slot: 1, suspicion: "notConfirmed", detail: "a pesagem não foi escolhida", ids: [1] }),
      guardar_exame: () => ({ records: [] }),
    },
    "Roberto Alves",
    { atual: null },
    aceito,
  );
  await assentar();
  m.rerender("Nina Prado");
  await assentar();
  fireEvent.click(screen.getByText("Guardar no histórico"));
  await assentar();
  expect(pergunta()).toEqual([]);
  aceito.atual = { identidade: 1, pessoa: 1, aceito: "Nina Prado", confirmar };
  m.rerender("Nina Prado");
  await assentar();
  expect(pergunta()[0]).toBe("Guardar esta pesagem mesmo assim?");
  await clicar("Guardar em Nina Prado");
  expect(chamadasDe(m.chamadas, "guardar_exame").map((c) => c.argumentos)).toEqual([
    { nome: "Nina Prado", exame: M1, duvidosa: true },
  ]);
});

// A print waits for the report of the day chosen; when that report fails,
// it prints nothing, and the prints after it are not held.
test("o dia escolhido cujo laudo falha não imprime, e não segura as impressões seguintes", async () => {
  instalarImpressao();
  const lida = { ...M1, measuredAt: "2025-04-03T09:30:00" };
  const cartao: Cartao = {
    ...CARTAO_DE_EXEMPLO,
    measurements: CARTAO_DE_EXEMPLO.measurements.map((x) => (x.id === M1.id ? lida : x)),
    checks: [{ slot: 1, suspicion: "dateOrderUnclear", detail: "a data se lê de dois jeitos", ids: [M1.id] }],
  };
  const m = montar({
    abrir_cartao: () => cartao,
    avaliar_exame: ({ exame }) => {
      if ((exame as Measurement).measuredAt === "2025-03-04T09:30:00") throw "não consegui avaliar";
      return { ...AVALIACAO_DE_EXEMPLO, measurement: exame };
    },
    "plugin:window|print": () => null,
  });
  await assentar();
  await clicar("Imprimir ou salvar PDF");
  await clicar("Imprimir com 04/03/2025");
  expect(textos(".tanita > p.avisos")).toEqual(["não consegui avaliar"]);
  expect(chamadasDe(m.chamadas, "plugin:window|print")).toEqual([]);
  await escolherNoCartao("15/03/2024 14:05");
  await clicar("Imprimir ou salvar PDF");
  expect(chamadasDe(m.chamadas, "plugin:window|print")).toHaveLength(1);
});
