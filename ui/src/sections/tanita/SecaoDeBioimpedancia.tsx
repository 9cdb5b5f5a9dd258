import "./tanita.css";

import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode, type SetStateAction } from "react";

import { escutar, invocar } from "../../bridge/bridge";
import type { ReportHeader, Sexo } from "../../bridge/types";
import { useAcao, useComando } from "../../kit/command_hooks";
import { useConfirmarPaciente, useDonoDosDados, usePacienteAceito } from "../../kit/accepted_patient";
import { chaveDoPaciente } from "../../kit/patient_search";
import { Aviso } from "../../widgets/Aviso";
import { usePergunta, type Pergunta, type Resposta } from "../../widgets/DialogoDePergunta";
import { ConferirLados } from "./ConferirLados";
import { LaudoDeBioimpedancia } from "./LaudoDeBioimpedancia";
import {
  CARTAO_REMOVIDO,
  CARTAO_SEM_PESAGENS,
  conferenciaDaSuspeita,
  dataEHora,
  diaDaPesagem,
  DUVIDA_DA_DATA,
  marcasDasPesagens,
  outraLeituraDaData,
  pesagemMaisNova,
  pesagensPorSlot,
  pesoCurto,
  textoDaSuspeita,
} from "./bioimpedance_texts";
import { criarPesagensVistas, juntarNomes, type PesagensVistas } from "./shown_weighings";
import { TelaDoPaciente } from "./TelaDoPaciente";
import type {
  Avaliacao,
  Cartao,
  DuvidaDaPesagem,
  LocalDoCartao,
  MarcaDaPesagem,
  Measurement,
  PesagemEscolhida,
  RespostaDaTela,
} from "./types";
import { copiarTexto } from "../../kit/clipboard";
import { abrirDialogoDePasta } from "../../kit/dialog";
import { definirConferenciaDaSecao } from "../../kit/printing";
import { mensagemNaSecao } from "../../kit/patients_folder_reach";

export type PropsDaSecaoDeBioimpedancia = {
  nome: string;
  aoDetectarSexo: (s: Sexo) => void;
  // The sex the clinician chose at the top for the patient shown (null when
  // nobody did): a weighing nobody picked for her must agree with it.
  sexoEscolhido?: Sexo | null;
  // Told before a weighing is stored over a doubt: it says nothing of her sex.
  aoGuardarPesagemDuvidosa?: () => void;
  cabecalho: ReportHeader;
  // The weighing shown when the section was last left, and where the one
  // shown now is kept; without them each visit starts at the card's newest.
  pesagem?: PesagemEscolhida | null;
  aoEscolherPesagem?: (p: SetStateAction<PesagemEscolhida | null>) => void;
  // Which patients each weighing was on the screen for, kept by the shell
  // for the whole run; without it, for as long as the section is mounted.
  pesagensVistas?: PesagensVistas;
};

const marca = (m: MarcaDaPesagem): MarcaDaPesagem => ({ id: m.id, measuredAt: m.measuredAt });
const mesma = (a: MarcaDaPesagem, b: MarcaDaPesagem | undefined) =>
  b !== undefined && a.id === b.id && a.measuredAt === b.measuredAt;

// Who the weighing is shown for: the typed name's key, the guard's accepted
// patient and person and that patient's name key (null without the shell).
export interface QuemVe {
  paciente: string;
  identidade: number | null;
  pessoa: number | null;
  aceito: string | null;
}

// What the shell keeps of the weighing shown on this card for this patient;
// `escolhida` when the clinician picked it (not the card on opening).
function lembrar(cartao: Cartao, m: Measurement, quem: QuemVe, escolhida = false): PesagemEscolhida {
  const ultima = cartao.measurements.at(-1) ?? m;
  return {
    dataDir: cartao.location.dataDir,
    ...marca(m),
    slot: m.slot,
    ultima: marca(ultima),
    paciente: quem.paciente,
    identidade: quem.identidade,
    pessoa: quem.pessoa,
    escolhida,
    guardada: false,
  };
}

// The weighing the clinician picked on the card, and for which person.
interface EscolhaDoClinico {
  id: number;
  pessoa: number | null;
}

// What may make a weighing another person's (`quem`, each reason as the
// question says it), and the card's doubt about its date, when it has one.
interface DuvidasDaPesagem {
  quem: string[];
  data: string | null;
}

// The actions that put a weighing under a patient's name.
type Acao = "guardar" | "imprimir" | "copiar" | "mostrar";

// The weighing kept from the last visit, when the card opened on coming back
// is still the one it was on: the same patient (the same one accepted, and
// the name typed is either the one it was shown under or the accepted
// one: a name typed meanwhile and not yet settled is not known to be the
// same patient), the same card folder, never taken out meanwhile (the shell
// forgets it then), still ending with the same weighing and still holding
// this one. Otherwise none: the card's newest weighing is shown.
export function pesagemAoVoltar(
  cartao: Cartao,
  lembrada: PesagemEscolhida | null,
  quem: QuemVe,
): Measurement | undefined {
  if (!lembrada || lembrada.identidade !== quem.identidade) return undefined;
  if (lembrada.paciente !== quem.paciente && quem.aceito !== quem.paciente) return undefined;
  if (lembrada.dataDir !== cartao.location.dataDir) return undefined;
  if (!mesma(lembrada.ultima, cartao.measurements.at(-1))) return undefined;
  return cartao.measurements.find((m) => mesma(lembrada, m));
}

// The card with the days the clinician settled: each such weighing on its
// day, and the card's doubt about its date answered.
function aplicarDiasAcertados(cartao: Cartao, vistas: PesagensVistas): Cartao {
  const acertadas = new Set<number>();
  const measurements = cartao.measurements.map((m) => {
    const dia = vistas.diaAcertado(m);
    if (dia === undefined) return m;
    acertadas.add(m.id);
    return { ...m, measuredAt: dia };
  });
  if (acertadas.size === 0) return cartao;
  const checks = cartao.checks.filter(
    (c) => !(c.suspicion === DUVIDA_DA_DATA && c.ids.some((id) => acertadas.has(id))),
  );
  return { ...cartao, measurements, checks };
}

export const EVENTO_DE_CARTOES = "cartoes-alterados";

// The scale's memory card: its weighings by slot, the chosen one's report,
// storing and copying it, and the full-screen view for the patient.
export function SecaoDeBioimpedancia({
  nome,
  aoDetectarSexo,
  sexoEscolhido = null,
  aoGuardarPesagemDuvidosa,
  cabecalho,
  pesagem = null,
  aoEscolherPesagem,
  pesagensVistas,
}: PropsDaSecaoDeBioimpedancia) {
  const [cartao, setCartao] = useState<Cartao | null>(null);
  const [cartoes, setCartoes] = useState<LocalDoCartao[]>([]);
  const [escolhido, setEscolhido] = useState<number | null>(null);
  const [escolha, setEscolha] = useState<EscolhaDoClinico | null>(null);
  const [laudo, setLaudo] = useState<Avaliacao | null>(null);
  const [erro, setErro] = useState<string | null>(null);
  const [telaAberta, setTelaAberta] = useState(false);
  const [conferindo, setConferindo] = useState(false);
  const copia = useAcao();
  const guarda = useAcao();
  const confirmarPaciente = useConfirmarPaciente(nome);
  const antesDeGuardar = usePergunta(useDonoDosDados(nome));
  const [vistasDaSecao] = useState(criarPesagensVistas);
  const vistas = pesagensVistas ?? vistasDaSecao;
  const vistasAgora = useRef(vistas);
  vistasAgora.current = vistas;

  // Event handlers and late answers read these, not a stale render's values.
  const vivo = useRef(true);
  const cartaoAberto = useRef<Cartao | null>(null);
  // The weighing kept from the last visit, as it was when the section was
  // entered; the first card opened in this visit uses it up, so a weighing
  // this visit chose itself is never taken for one brought back.
  const daVisitaAnterior = useRef(pesagem);
  const aceito = usePacienteAceito();
  const paciente = chaveDoPaciente(nome);
  const identidade = aceito?.identidade ?? null;
  const pessoa = aceito?.pessoa ?? null;
  const quem: QuemVe = { paciente, identidade, pessoa, aceito: aceito ? chaveDoPaciente(aceito.aceito) : null };
  const quemVeAgora = useRef(quem);
  quemVeAgora.current = quem;
  const lembrarPesagem = useRef(aoEscolherPesagem);
  lembrarPesagem.current = aoEscolherPesagem;
  const detectarSexo = useRef(aoDetectarSexo);
  detectarSexo.current = aoDetectarSexo;
  const sexoEscolhidoAgora = useRef(sexoEscolhido);
  sexoEscolhidoAgora.current = sexoEscolhido;
  const escolhidoAgora = useRef<number | null>(null);
  const escolhaAgora = useRef<EscolhaDoClinico | null>(null);
  // Whom the header's sex is for: the patient the guard accepted, else the
  // name typed.
  const paraQuemOSexo = aceito && aceito.aceito !== "" ? aceito.aceito : nome;
  const sexoParaQuem = useRef(paraQuemOSexo);
  sexoParaQuem.current = paraQuemOSexo;

  useEffect(() => {
    vivo.current = true;
    return () => {
      vivo.current = false;
    };
  }, []);

  const escolherPeloClinico = (e: EscolhaDoClinico | null) => {
    escolhaAgora.current = e;
    setEscolha(e);
  };
  // Whether the clinician picked this weighing on the card for the person
  // accepted now.
  const escolhidaParaEla = (id: number) =>
    escolhaAgora.current !== null &&
    escolhaAgora.current.id === id &&
    escolhaAgora.current.pessoa === quemVeAgora.current.pessoa;

  // `aoVoltar`: the opening that comes with entering the section, the only
  // one that may bring back the weighing kept from the last visit.
  const abrirCartao = useCallback(async (caminho: string, aoVoltar = false) => {
    let lido: Cartao;
    try {
      lido = aplicarDiasAcertados(await invocar<Cartao>("abrir_cartao", { caminho }), vistasAgora.current);
    } catch (e) {
      if (vivo.current) setErro(mensagemNaSecao(e));
      return;
    }
    if (!vivo.current) return;
    const lembrada = daVisitaAnterior.current;
    daVisitaAnterior.current = null;
    const trazida = aoVoltar ? pesagemAoVoltar(lido, lembrada, quemVeAgora.current) : undefined;
    const escolhida = trazida ?? pesagemMaisNova(lido.measurements);
    // A pick of the clinician's brought back is hers still, when it was made
    // for the person accepted now; the card's own is nobody's.
    const peloClinico =
      trazida !== undefined && lembrada !== null && lembrada.escolhida && lembrada.pessoa === quemVeAgora.current.pessoa;
    cartaoAberto.current = lido;
    escolhidoAgora.current = escolhida?.id ?? null;
    escolherPeloClinico(peloClinico && escolhida ? { id: escolhida.id, pessoa: lembrada.pessoa } : null);
    setCartao(lido);
    setErro(lido.measurements.length === 0 ? CARTAO_SEM_PESAGENS : null);
    setEscolhido(escolhida?.id ?? null);
    lembrarPesagem.current?.(
      escolhida
        ? { ...lembrar(lido, escolhida, quemVeAgora.current, peloClinico), guardada: peloClinico && lembrada.guardada }
        : null,
    );
  }, []);

  // A new spelling or another patient keeps the card and the weighing shown
  // (the weighing may be picked before the name is typed); what is kept for
  // the next visit goes with the name it is now shown under and the patient
  // the guard accepted (the shell forgets it when that is another person).
  // Another person accepted over it ("Manter") finds it no pick of hers.
  useEffect(() => {
    const aberto = cartaoAberto.current;
    const m = aberto?.measurements.find((x) => x.id === escolhidoAgora.current);
    if (!aberto || !m) return;
    const agora = quemVeAgora.current;
    lembrarPesagem.current?.((p) => {
      if (!p || !mesma(p, m) || p.dataDir !== aberto.location.dataDir) return lembrar(aberto, m, agora);
      if (p.paciente === agora.paciente && p.identidade === agora.identidade && p.pessoa === agora.pessoa) return p;
      const dela = p.pessoa === agora.pessoa;
      return {
        ...p,
        paciente: agora.paciente,
        identidade: agora.identidade,
        pessoa: agora.pessoa,
        escolhida: p.escolhida && dela,
        guardada: p.guardada && dela,
      };
    });
  }, [paciente, identidade, pessoa]);

  useEffect(() => {
    let atual = true;
    const detectar = () =>
      invocar<LocalDoCartao[]>("detectar_cartoes").then(
        (lista) => {
          if (atual) setCartoes(lista);
          return atual ? lista : null;
        },
        () => null,
      );
    const semCartaoInicial = () =>
      void detectar().then((lista) => {
        if (atual && lista?.length === 1 && !cartaoAberto.current) void abrirCartao(lista[0].dataDir, true);
      });
    invocar<LocalDoCartao | null>("cartao_inicial").then(
      (inicial) => {
        if (!atual) return;
        if (!inicial) return semCartaoInicial();
        void abrirCartao(inicial.dataDir, true);
        void detectar();
      },
      () => {
        if (atual) semCartaoInicial();
      },
    );
    const desinscrever = escutar<LocalDoCartao[]>(EVENTO_DE_CARTOES, (lista) => {
      if (!atual) return;
      setCartoes(lista);
      const aberto = cartaoAberto.current;
      if (!aberto) {
        if (lista.length === 1) void abrirCartao(lista[0].dataDir);
      } else if (!lista.some((c) => c.dataDir === aberto.location.dataDir)) {
        cartaoAberto.current = null;
        escolhidoAgora.current = null;
        escolherPeloClinico(null);
        lembrarPesagem.current?.(null);
        setCartao(null);
        setEscolhido(null);
        setLaudo(null);
        setTelaAberta(false);
        setErro(CARTAO_REMOVIDO);
      }
    });
    return () => {
      atual = false;
      desinscrever();
    };
  }, [abrirCartao]);

  const exame: Measurement | null = useMemo(
    () => cartao?.measurements.find((m) => m.id === escolhido) ?? null,
    [cartao, escolhido],
  );

  // Those waiting to print a weighing whose date was just settled: the
  // report must show that date first. Each is told whether it does; an
  // evaluation that fails, or the section left, says no (a print waiting
  // for nothing would hold every print after it).
  const esperandoLaudo = useRef<{ measuredAt: string; pronto: (mostra: boolean) => void }[]>([]);
  const responderAosQueEsperamOLaudo = (mostra: (measuredAt: string) => boolean | null) => {
    const fila = esperandoLaudo.current;
    esperandoLaudo.current = fila.filter((e) => mostra(e.measuredAt) === null);
    for (const e of fila) {
      const r = mostra(e.measuredAt);
      if (r !== null) e.pronto(r);
    }
  };
  const dataDoLaudo = useRef<string | null>(null);
  useEffect(() => {
    const data = laudo?.measurement.measuredAt ?? null;
    dataDoLaudo.current = data;
    responderAosQueEsperamOLaudo((m) => (m === data ? true : null));
  }, [laudo]);
  useEffect(() => () => responderAosQueEsperamOLaudo(() => false), []);

  useEffect(() => {
    if (!exame) {
      setLaudo(null);
      return;
    }
    let atual = true;
    invocar<Avaliacao>("avaliar_exame", { exame }).then(
      (avaliacao) => {
        if (atual) setLaudo(avaliacao);
      },
      (e: unknown) => {
        if (!atual) return;
        setErro(mensagemNaSecao(e));
        responderAosQueEsperamOLaudo((m) => (m === exame.measuredAt ? false : null));
      },
    );
    return () => {
      atual = false;
    };
  }, [exame]);

  // The weighing is on the screen for the patient accepted now, picked for
  // her or not.
  const nomeAceito = aceito?.aceito ?? "";
  const dela = escolha !== null && escolha.id === escolhido && escolha.pessoa === pessoa;
  useEffect(() => {
    if (exame && pessoa !== null) vistas.marcar(exame, pessoa, nomeAceito, dela);
  }, [exame, pessoa, nomeAceito, dela, vistas]);

  // The patient accepted as the section was last drawn. A question about
  // the weighing for a patient the guard has just accepted waits until the
  // section is drawn for her: one opened before would be answered no, as a
  // question left open for the patient before is.
  const desenhado = useRef<{ nome: string; esperando: (() => void)[] }>({ nome: nomeAceito, esperando: [] });
  const soltarOsQueEsperamODesenho = () => {
    const esperando = desenhado.current.esperando;
    desenhado.current.esperando = [];
    for (const pronto of esperando) pronto();
  };
  useEffect(() => {
    desenhado.current.nome = nomeAceito;
    soltarOsQueEsperamODesenho();
  }, [nomeAceito]);
  // Left, the section asks nothing more: whoever waited goes on to find it gone.
  useEffect(() => () => soltarOsQueEsperamODesenho(), []);
  const esperarDesenhoPara = (paraQuem: string): Promise<void> =>
    aceito === null || paraQuem.trim() === "" || paraQuem.trim() === desenhado.current.nome
      ? Promise.resolve()
      : new Promise((pronto) => desenhado.current.esperando.push(pronto));

  const duvida = useComando<DuvidaDaPesagem | null>("conferir_pesagem", {
    nome,
    exame,
    escolhida: dela,
    sexo: sexoEscolhido,
  });
  const tela = useComando<RespostaDaTela>("tela_do_paciente", { nome, exame });
  // Left on the screen from other patients, and not picked for her since:
  // where her own stored weighings agree with it (the check found nothing,
  // though nobody picked it for her), only those it was picked for; until
  // the check has answered for it, only those too.
  const deOutros =
    exame && !dela && pessoa !== null
      ? vistas.deOutros(exame, pessoa, nomeAceito, !duvida.emDia || duvida.dados === null)
      : [];

  useEffect(() => {
    if (!telaAberta) return;
    const aoTeclar = (e: KeyboardEvent) => {
      if (e.key === "Escape") setTelaAberta(false);
    };
    window.addEventListener("keydown", aoTeclar);
    return () => window.removeEventListener("keydown", aoTeclar);
  }, [telaAberta]);

  const focar = useCallback((el: HTMLDivElement | null) => el?.focus(), []);
  const marcas = useMemo(() => marcasDasPesagens(cartao?.checks ?? []), [cartao]);
  const slots = useMemo(() => pesagensPorSlot(cartao?.measurements ?? []), [cartao]);

  // What may make the weighing another person's, for the patient settled:
  // the identity check asked again for her and this weighing (neither an
  // answer on its way nor one for the name before decides it), told whether
  // the clinician picked it for her and the sex chosen at the top; other
  // patients it was on the screen for, when nobody picked it for her (only
  // those it was picked for, when her stored weighings agree with it); and
  // the card's own flags on it (a slot that changes sex, height or age),
  // which hold whoever it is stored for. Apart, the card's doubt about its
  // date, which is no sign of another person.
  const duvidasDaPesagem = async (paraQuem: string, m: Measurement): Promise<DuvidasDaPesagem> => {
    const escolhida = escolhidaParaEla(m.id);
    const conferida = await invocar<DuvidaDaPesagem | null>("conferir_pesagem", {
      nome: paraQuem,
      exame: m,
      escolhida,
      sexo: sexoEscolhidoAgora.current,
    });
    const pessoaAgora = quemVeAgora.current.pessoa;
    // Nobody picked it for her and the check found nothing: her own stored
    // weighings agree with it, and only a pick for someone else outweighs them.
    const outros =
      escolhida || pessoaAgora === null ? [] : vistas.deOutros(m, pessoaAgora, paraQuem, conferida === null);
    const doCartao = (cartaoAberto.current?.checks ?? []).filter((c) => c.ids.includes(m.id));
    const marcaDoCartao = marcasDasPesagens(doCartao.filter((c) => c.suspicion !== DUVIDA_DA_DATA)).get(m.id);
    return {
      quem: [
        ...(conferida ? [conferida.detail] : []),
        ...(outros.length > 0 ? [textoDeOutros(outros)] : []),
        ...(marcaDoCartao ? [`o cartão marca esta pesagem: ${marcaDoCartao}`] : []),
      ],
      data: doCartao.find((c) => c.suspicion === DUVIDA_DA_DATA)?.detail ?? null,
    };
  };

  // The weighing with its date settled: the card's reading, or the other
  // one. Either way the card's doubt about it is answered, for the rest of
  // the run (the card read again keeps the day).
  const acertarData = (m: Measurement, measuredAt: string): Measurement => {
    const aberto = cartaoAberto.current;
    if (!aberto) return m;
    vistas.acertarDia(m, measuredAt);
    const lido = aplicarDiasAcertados(aberto, vistas);
    const acertada = lido.measurements.find((x) => x.id === m.id) ?? m;
    cartaoAberto.current = lido;
    setCartao(lido);
    if (measuredAt !== m.measuredAt && escolhidoAgora.current === m.id) {
      const dela = escolhidaParaEla(m.id);
      lembrarPesagem.current?.(lembrar(lido, acertada, quemVeAgora.current, dela));
    }
    return acertada;
  };

  // Asks what the doubts about the weighing ask before `acao` for
  // `paraQuem`: whether it is hers, then which day it was. The weighing to
  // go on with (its date as settled) and whether it goes over a doubt that
  // it is hers; null when the clinician said no.
  const responderDuvidas = async (
    paraQuem: string,
    m: Measurement,
    acao: Acao,
  ): Promise<{ pesagem: Measurement; duvidosa: boolean } | null> => {
    await esperarDesenhoPara(paraQuem);
    if (!vivo.current) return null;
    const duvidas = await duvidasDaPesagem(paraQuem, m);
    // A question of a section left would never be seen nor answered.
    if (!vivo.current) return null;
    const duvidosa = duvidas.quem.length > 0;
    if (duvidosa && !(await antesDeGuardar.perguntar(perguntaDaDuvida(paraQuem, duvidas.quem, acao)))) return null;
    if (duvidas.data === null) return { pesagem: m, duvidosa };
    const resposta: Resposta = await antesDeGuardar.perguntarComAlternativa(perguntaDaData(m, duvidas.data, acao));
    if (resposta === null || !vivo.current) return null;
    return {
      pesagem: acertarData(m, resposta === "confirmar" ? m.measuredAt : outraLeituraDaData(m.measuredAt)),
      duvidosa,
    };
  };
  const responderAgora = useRef(responderDuvidas);
  responderAgora.current = responderDuvidas;

  // A failed copy reports nothing: the notice simply does not come.
  const copiar = (comCabecalho: boolean) =>
    copia.executar(comCabecalho ? "Copiado com cabeçalho." : "Copiado.", async () => {
      if (!exame) return null;
      const paraQuem = await confirmarPaciente();
      if (paraQuem === null) return null;
      try {
        const respondida = await responderDuvidas(paraQuem, exame, "copiar");
        if (respondida === null) return null;
        const texto = await invocar<string>("linha_para_planilha", {
          exame: respondida.pesagem,
          nome: paraQuem,
          comCabecalho,
        });
        await copiarTexto(texto);
        return true;
      } catch {
        return null;
      }
    });

  // The weighing goes to the patient whose name stands accepted, and a
  // weighing that may be another person's (duvidasDaPesagem) is stored only
  // once the clinician says so, marked so: it then says nothing of her sex.
  const guardar = () =>
    guarda.executar("Guardado no histórico.", async () => {
      if (!exame) return null;
      const paraQuem = await confirmarPaciente();
      if (paraQuem === null) return null;
      try {
        const respondida = await responderDuvidas(paraQuem, exame, "guardar");
        if (respondida === null) return null;
        const { pesagem: guardada, duvidosa } = respondida;
        if (duvidosa) aoGuardarPesagemDuvidosa?.();
        await invocar("guardar_exame", { nome: paraQuem, exame: guardada, ...(duvidosa ? { duvidosa } : {}) });
        // A pick stored is work done no more.
        lembrarPesagem.current?.((p) => (p && mesma(p, guardada) ? { ...p, guardada: true } : p));
        return true;
      } catch (e) {
        if (vivo.current) setErro(mensagemNaSecao(e));
        return null;
      }
    });

  // Shown full screen to the patient, the weighing is hers on the screen.
  const mostrar = async () => {
    if (!exame) return;
    const paraQuem = await confirmarPaciente();
    if (paraQuem === null) return;
    try {
      if ((await responderDuvidas(paraQuem, exame, "mostrar")) !== null && vivo.current) setTelaAberta(true);
    } catch (e) {
      if (vivo.current) setErro(mensagemNaSecao(e));
    }
  };

  // Printing the report asks what storing it asks: on paper the weighing
  // carries her name and her sex as the weighing gives it. A date settled
  // the other way prints once the report shows it.
  const exameAgora = useRef(exame);
  exameAgora.current = exame;
  const confirmarAgora = useRef(confirmarPaciente);
  confirmarAgora.current = confirmarPaciente;
  useEffect(
    () =>
      definirConferenciaDaSecao(async () => {
        const m = exameAgora.current;
        if (!m) return true;
        const paraQuem = await confirmarAgora.current();
        if (paraQuem === null) return false;
        let respondida: Awaited<ReturnType<typeof responderDuvidas>>;
        try {
          respondida = await responderAgora.current(paraQuem, m, "imprimir");
        } catch (e) {
          if (vivo.current) setErro(mensagemNaSecao(e));
          return false;
        }
        if (respondida === null) return false;
        const data = respondida.pesagem.measuredAt;
        if (data === m.measuredAt || data === dataDoLaudo.current) return true;
        return new Promise<boolean>((pronto) => esperandoLaudo.current.push({ measuredAt: data, pronto }));
      }),
    [],
  );

  // The header's sex follows a weighing the clinician picks, once the
  // identity check finds nothing against it for the patient it is for; the
  // card's own pick on opening, a weighing brought back, one the check or
  // the card doubts and an answer for a pick or a patient since replaced
  // leave it alone. The weighing shown, clicked again, is picked for the
  // person accepted now when it was not.
  const escolher = (p: Measurement) => {
    if (!cartao) return;
    if (p.id === escolhido && escolhidaParaEla(p.id)) return;
    const pessoaAgora = quem.pessoa;
    escolherPeloClinico({ id: p.id, pessoa: pessoaAgora });
    escolhidoAgora.current = p.id;
    setEscolhido(p.id);
    aoEscolherPesagem?.(lembrar(cartao, p, quem, true));
    // A weighing the card flags may be anyone's; a doubt of its date alone is none.
    const marcada = cartao.checks.some((c) => c.suspicion !== DUVIDA_DA_DATA && c.ids.includes(p.id));
    if (marcada || sexoEscolhidoAgora.current === p.sex) return;
    const paraQuem = sexoParaQuem.current;
    const identidadeAgora = quem.identidade;
    invocar<DuvidaDaPesagem | null>("conferir_pesagem", {
      nome: paraQuem,
      exame: p,
      escolhida: true,
      sexo: sexoEscolhidoAgora.current,
    }).then(
      (d) => {
        const mesmo =
          vivo.current &&
          escolhidoAgora.current === p.id &&
          quemVeAgora.current.identidade === identidadeAgora &&
          quemVeAgora.current.pessoa === pessoaAgora &&
          chaveDoPaciente(sexoParaQuem.current) === chaveDoPaciente(paraQuem);
        if (mesmo && d === null) detectarSexo.current(p.sex);
      },
      () => {},
    );
  };

  const escolherPasta = async () => {
    let pasta: string | null;
    try {
      pasta = await abrirDialogoDePasta("Selecione a pasta TANITA do cartão");
    } catch (e) {
      if (vivo.current) setErro(mensagemNaSecao(e));
      return;
    }
    if (pasta && vivo.current) void abrirCartao(pasta);
  };

  // Only the doubt read for the weighing shown now: the one of the weighing
  // shown before is not its, even while the new answer is on its way.
  const duvidasNaTela = [
    ...(duvida.dados && duvida.emDia ? [duvida.dados.detail] : []),
    ...(deOutros.length > 0 ? [textoDeOutros(deOutros)] : []),
  ];
  return (
    <div className="tanita">
      <div className="acoes">
        <button type="button" className="secundario" onClick={() => void escolherPasta()}>
          Abrir pasta TANITA…
        </button>
        {cartoes.map((c) => (
          <button key={c.dataDir} type="button" className="secundario" onClick={() => void abrirCartao(c.dataDir)}>
            {`Cartão em ${c.label}`}
          </button>
        ))}
        {laudo && (
          <>
            <button type="button" className="secundario" onClick={() => void copiar(false)}>
              Copiar para planilha
            </button>
            <button type="button" className="secundario" onClick={() => void copiar(true)}>
              Copiar com cabeçalho
            </button>
            <button type="button" className="secundario" onClick={() => void guardar()}>
              Guardar no histórico
            </button>
            <button
              type="button"
              className="secundario"
              title="Abre a leitura em tela cheia, para virar o monitor para a paciente."
              onClick={() => void mostrar()}
            >
              Mostrar à paciente
            </button>
            <button
              type="button"
              className="secundario"
              title="Compara o que o app leu de cada lado com o visor da balança."
              onClick={() => setConferindo((c) => !c)}
            >
              {conferindo ? "Fechar conferência" : "Conferir lados"}
            </button>
            <button type="button" onClick={() => window.print()}>
              Imprimir ou salvar PDF
            </button>
          </>
        )}
        <Aviso estado={copia.estado} />
        <Aviso estado={guarda.estado} />
      </div>
      {antesDeGuardar.dialogo}

      {erro && <p className="avisos">{erro}</p>}

      {cartao && cartao.checks.length > 0 && (
        <ul className="avisos conferencias-do-cartao">
          {cartao.checks.map((c, i) => (
            <li key={i}>
              <strong>{`Slot ${c.slot}:`}</strong>
              {` ${textoDaSuspeita(c)}. ${conferenciaDaSuspeita(c)}`}
            </li>
          ))}
        </ul>
      )}

      {cartao && cartao.errors.length > 0 && (
        <ul className="avisos erros-do-cartao">
          {cartao.errors.map((e, i) => (
            <li key={i}>{`Slot ${e.slot}, linha ${e.line}: ${e.reason}`}</li>
          ))}
        </ul>
      )}

      {telaAberta && tela.dados && tela.emDia && (
        <div
          className="cortina tela-cheia"
          role="button"
          tabIndex={0}
          ref={focar}
          onClick={() => setTelaAberta(false)}
          onKeyDown={(e) => {
            if (e.key === "Enter" || e.key === " ") setTelaAberta(false);
          }}
        >
          <TelaDoPaciente tela={tela.dados} nome={nome} />
          <p className="fechar-tela">Clique para fechar</p>
        </div>
      )}

      <div className="tanita-corpo">
        <nav className="exames">
          {slots.length === 0 ? (
            <p className="pendente">Nenhuma pesagem carregada.</p>
          ) : (
            slots.map(({ slot, pesagens }) => (
              <div key={slot} className="slot">
                <h3>{`Slot ${slot}`}</h3>
                {pesagens.map((p) => {
                  const marca = marcas.get(p.id);
                  return (
                    <button
                      key={p.id}
                      type="button"
                      className={p.id === escolhido ? "ativa" : undefined}
                      onClick={() => escolher(p)}
                    >
                      {dataEHora(p.measuredAt)}
                      {marca && (
                        <span className="etiqueta atencao" title={marca}>
                          conferir
                        </span>
                      )}
                      <small>{`${pesoCurto(p.weightKg)} kg`}</small>
                    </button>
                  );
                })}
              </div>
            ))
          )}
        </nav>
        <div className="laudo-area">
          {nome.trim() !== "" && duvidasNaTela.length > 0 && (
            <p className="avisos">
              {`Confira o paciente: ${duvidasNaTela.join("; ")}. Se for outra pessoa, guardar esta pesagem misturaria os prontuários.`}
            </p>
          )}
          {conferindo && exame && <ConferirLados exame={exame} />}
          {laudo ? (
            <LaudoDeBioimpedancia laudo={laudo} nome={nome} cabecalho={cabecalho} />
          ) : (
            <p className="pendente">Insira o cartão SD da balança ou abra a pasta TANITA para ver as pesagens.</p>
          )}
        </div>
      </div>
    </div>
  );
}

// The doubt of a weighing left on the screen from other patients.
const textoDeOutros = (nomes: readonly string[]) => `esta pesagem já estava na tela para ${juntarNomes(nomes)}`;

// What each action does with the weighing, as the questions say it.
const TEXTOS_DA_ACAO: Record<
  Acao,
  { verbo: string; titulo: string; oQue: (quem: ReactNode) => ReactNode; confirmar: (quem: string) => string }
> = {
  guardar: {
    verbo: "Guardar",
    titulo: "Guardar esta pesagem mesmo assim?",
    oQue: (quem) => <>guardar esta pesagem no histórico de {quem} misturaria os prontuários</>,
    confirmar: (quem) => `Guardar em ${quem}`,
  },
  imprimir: {
    verbo: "Imprimir",
    titulo: "Imprimir esta pesagem mesmo assim?",
    oQue: (quem) => <>imprimir esta pesagem com o nome de {quem} misturaria os prontuários</>,
    confirmar: (quem) => `Imprimir para ${quem}`,
  },
  copiar: {
    verbo: "Copiar",
    titulo: "Copiar esta pesagem mesmo assim?",
    oQue: (quem) => <>copiar esta pesagem para a planilha com o nome de {quem} misturaria os prontuários</>,
    confirmar: (quem) => `Copiar para ${quem}`,
  },
  mostrar: {
    verbo: "Mostrar",
    titulo: "Mostrar esta pesagem mesmo assim?",
    oQue: (quem) => <>mostrar esta pesagem para {quem} poria diante dela os números de outra pessoa</>,
    confirmar: (quem) => `Mostrar para ${quem}`,
  },
};

// The question before storing, printing, copying or showing a weighing that
// may be someone else's, with each reason for the doubt.
function perguntaDaDuvida(nome: string, duvidas: readonly string[], acao: Acao): Pergunta {
  const quem = nome.trim();
  const t = TEXTOS_DA_ACAO[acao];
  return {
    titulo: t.titulo,
    texto: (
      <>
        Confira o paciente: {duvidas.join("; ")}. Se for outra pessoa, {t.oQue(<strong>{quem}</strong>)}.
      </>
    ),
    nota: `Escolha no cartão a pesagem de quem está na consulta, ou corrija o nome no topo, antes de ${t.verbo.toLowerCase()}.`,
    confirmar: t.confirmar(quem),
  };
}

// The question about a weighing whose date the card writes so that it reads
// two ways: which day it was, each reading a button.
function perguntaDaData(m: Measurement, duvida: string, acao: Acao): Pergunta {
  const { verbo } = TEXTOS_DA_ACAO[acao];
  return {
    titulo: "Qual é o dia desta pesagem?",
    texto: <>O cartão não deixa claro o dia desta pesagem: {duvida}.</>,
    nota:
      "Confira o dia no visor da balança ou com quem se pesou: com o dia trocado, a pesagem iria para outra consulta do histórico. " +
      "O dia escolhido vale para esta pesagem até o programa ser fechado.",
    confirmar: `${verbo} com ${diaDaPesagem(m.measuredAt)}`,
    alternativa: `${verbo} com ${diaDaPesagem(outraLeituraDaData(m.measuredAt))}`,
  };
}
